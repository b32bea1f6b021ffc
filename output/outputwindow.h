#pragma once

// The output window: the list of the anniversaries due around a base date. It shows
// what its session (the collection, the base date, the preview days and the scan) holds
// and hands every command's change to it.

#include "calendarwindow.h"
#include "core/clock.h"
#include "core/companions.h"
#include "outputsession.h"
#include "outputsettings.h"
#include "print/tableprinter.h"
#include "scan.h"

#include <QDate>
#include <QMainWindow>
#include <QPointer>
#include <QSet>

#include <array>

class QAction;
class QActionGroup;
class QLabel;
class QListView;
class QMenu;
class QSlider;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeView;

namespace qav {

class OutputModel;
class PathPanel;
class StatusIndicators;

class OutputWindow : public QMainWindow {
    Q_OBJECT
public:
    // `argument`: the collection named on the command line, or empty for the standard one.
    OutputWindow(const Clock &clock, const QString &argument = QString(), QWidget *parent = nullptr);
    ~OutputWindow() override;

    enum class View { Report, SmallIcons, LargeIcons, List };
    // The buttons of Toolbar1 by their position (the others are separators).
    enum class Tool {
        Report = 1,
        SmallIcons = 2,
        LargeIcons = 3,
        List = 4,
        Font = 6,
        Background = 7,
        Copy = 9,
        Standard = 11,
        Open = 12,
        Centre = 14,
        Collector = 16,
    };

    OutputSession &session() { return m_session; }
    const OutputSession &session() const { return m_session; }

    // The controls, for the program's own wiring and for tests.
    OutputModel *model() const;
    QTreeView *reportView() const { return lvwAusgabe; }
    QListView *iconView() const { return m_iconView; }
    QSlider *slider() const { return Slider1; }
    QLabel *daysLabel() const { return lblDays; }
    QLabel *baseDateLabel() const { return lblKalenderDatum; }
    QLabel *summaryLabel() const { return lblJT; }
    QLabel *panel(int number) const; // 1..7
    // The text a panel stands for: panel 1 the whole path (it may show it shortened).
    QString panelText(int number) const;
    QToolBar *mainToolbar() const { return Toolbar1; }
    QToolButton *toolbarButton(int number) const; // buttons of Toolbar1 by position 1..16
    QToolButton *calendarButton() const;
    QToolButton *symbolButton() const;
    QAction *menuAction(const QString &objectName) const;
    QTimer *dateWatch() const { return Timer1; }
    View view() const { return m_view; }
    bool isBusy() const;

    bool firstActivationDone() const { return m_firstActivationRan; }
    const ScanSettings &scanSettings() const { return m_session.columns(); }
    QDate baseDate() const { return m_session.baseDate(); }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    int sortColumn() const { return m_sortColumn; }
    // The folder the companions are started from (the install folder; tests use another).
    void setInstallFolder(const QString &folder) { m_installFolder = folder; }
    // The calendar while it is open (nullptr otherwise).
    CalendarWindow *calendar() const { return m_calendar; }
    // The last save of settings failed (also the one at close, after the window is gone).
    bool settingsUnsaved() const { return m_settingsUnsaved; }
    static constexpr auto kSettingsNotSaved = "Einstellungen konnten nicht gespeichert werden.";
    // The list's accessible name (the report view and the picture/list view alike).
    static constexpr auto kListName = "Fällige Jahrestage";

public Q_SLOTS:
    // Scans the collection in use again, unless a scan is running.
    void Rescan();
    // Scans `path` and makes it the collection in use when it was read (`path` is emptied
    // when the file is of a foreign type). Nothing happens while a scan runs.
    void ScanCollection(QString &path);
    void setView(View view);
    // One tick of the date watch.
    void checkDate();
    // The commands.
    void chooseFont(bool fromToolbar);
    void chooseBackground();
    void copyMarked(bool fromToolbar);
    void standardCollection(bool fromToolbar);
    void openCollection(bool fromToolbar);
    // The calendar: modal from the menu and its button, without waiting from F2; the
    // list follows a new base date when it closes.
    void openCalendar(bool wait = true);
    void showSymbols();
    void controlCentre();
    void collector(bool fromToolbar);
    // Paper: the list as shown (its columns, rows in their order, its font) with the range
    // as heading, to a printer, in the preview or into a PDF file.
    void printList();
    void previewList();
    void saveListAsPdf();

public:
    // The list as the table printer takes it.
    print::TableDocument printDocument() const;

Q_SIGNALS:
    // A scan failed beyond repair: the boxes were shown, the program ends now.
    void fatalError();
    // A scan finished (any outcome), for tests and the benchmark.
    void scanFinished();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void buildMenu();
    void buildToolbars();
    void load();
    void firstActivation();
    void layoutControls();
    void applyListLook();
    void ShowBusy();
    void ShowReady();
    void setMessage(const QString &text);
    void noteSettingsSaved(bool saved);
    void setCounters(const QString &text);
    // Status panels as wide as their whole texts; the path takes the rest.
    void fitStatusPanels();
    // The session's values in the controls that show them.
    void showCollection();
    void showBaseDate();
    void showDays();
    void onSliderValue(int value);
    void onRowClicked(const QModelIndex &index);
    void onHeaderClicked(int section);
    void setCopyEnabled(bool enabled);
    void showNotice(const ScanNotice &notice);
    // What the window does while its session scans: empties the list when reading starts,
    // shows the outcome at the end.
    OutputSession::Handlers scanHandlers();
    void showScan(const OutputSession::Scan &scan);
    // A command that would change what the list shows cannot run while a scan does: it
    // is refused as a whole (true), with a beep.
    bool refusedDuringScan();
    // The calendar's OK: takes the day as base date when the collection can be read.
    bool takeCalendarDate(const QDate &date);
    void calendarClosed(const QDate &before, bool accepted);
    // Columns the user never sized fit the widest of all rows and their header.
    void fitColumns();
    void updateClockPanels();
    void setLabelColour(QLabel *label, const QColor &colour);
    bool collectionNotFoundBox(bool standard);
    QToolButton *buttonFor(QAction *action) const;
    QAction *tool(Tool t) const { return m_tools[size_t(t)]; }
    void releaseCalendarButton();
    // True when the companion is there; else the beep and its not-found box.
    bool findCompanion(Program program);
    void startFromInstallFolder(Program program, const QString &argument = QString());

    const Clock &m_clock;
    OutputSession m_session;
    QString m_argument;
    QString m_installFolder;
    OutputSettings m_loaded;
    QDate m_loadDate;
    bool m_activated = false;
    bool m_firstActivationRan = false;
    bool m_loading = true;
    bool m_closePending = false;
    bool m_settingsUnsaved = false;
    bool m_fitting = false; // the window itself sizes columns (not the user)
    int m_statusGrowth = 0; // pixels the window widened by for its status panels
    int m_statusWidth = -1; // the width it widened to
    int m_valueAtPress = 0;
    View m_view = View::Report;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    int m_sortColumn = 2;
    QColor m_listText;
    QColor m_listBackground;

    // Controls, named as the window's design names them.
    QLabel *lblDays = nullptr;
    QSlider *Slider1 = nullptr;
    QToolBar *Toolbar1 = nullptr;
    QToolBar *tbBild = nullptr;
    QLabel *lblKalenderDatum = nullptr;
    QToolBar *Toolbar2 = nullptr;
    QLabel *lblJT = nullptr;
    QTreeView *lvwAusgabe = nullptr;
    QListView *m_iconView = nullptr;
    QTimer *Timer1 = nullptr;
    QTimer *m_clockTimer = nullptr;
    OutputModel *m_model = nullptr;
    StatusIndicators *m_indicators = nullptr;
    QLabel *m_panels[8] = {};
    PathPanel *m_pathPanel = nullptr;    // panel 1
    std::array<QAction *, 17> m_tools{}; // the buttons of Toolbar1 by position (none for separators)
    QActionGroup *m_viewMenuGroup = nullptr;
    QActionGroup *m_viewButtonGroup = nullptr;
    QAction *m_calendarAction = nullptr; // the button of Toolbar2
    QSet<int> m_sizedColumns;            // columns with a width of the user's: stored or set by hand
    QAction *m_symbolAction = nullptr;   // the button of tbBild
    QMenu *m_sortMenu = nullptr;         // one item per column
    QPointer<CalendarWindow> m_calendar;
};

} // namespace qav
