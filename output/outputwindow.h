#pragma once

// The output window: the list of the anniversaries due around a base date.

#include "calendarwindow.h"
#include "core/clock.h"
#include "core/companions.h"
#include "outputsettings.h"
#include "scan.h"

#include <QDate>
#include <QMainWindow>
#include <QPointer>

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
class StatusIndicators;

class OutputWindow : public QMainWindow {
    Q_OBJECT
public:
    // `argument`: the collection named on the command line, or empty for the standard one.
    OutputWindow(const Clock &clock, const QString &argument = QString(), QWidget *parent = nullptr);
    ~OutputWindow() override;

    enum class View { Report, SmallIcons, LargeIcons, List };

    // The controls, for the program's own wiring and for tests.
    OutputModel *model() const;
    QTreeView *reportView() const { return lvwAusgabe; }
    QListView *iconView() const { return m_iconView; }
    QSlider *slider() const { return Slider1; }
    QLabel *daysLabel() const { return lblDays; }
    QLabel *baseDateLabel() const { return lblKalenderDatum; }
    QLabel *summaryLabel() const { return lblJT; }
    QLabel *panel(int number) const; // 1..7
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
    const ScanSettings &scanSettings() const { return m_settings; }
    QDate baseDate() const;
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    int sortColumn() const { return m_sortColumn; }
    // The folder the companions are started from (the install folder; tests use another).
    void setInstallFolder(const QString &folder) { m_installFolder = folder; }
    // The calendar while it is open (nullptr otherwise).
    CalendarWindow *calendar() const { return m_calendar; }

public Q_SLOTS:
    // Scans the collection of panel 1 again, unless a scan is running.
    void Rescan();
    // Scans `path` (emptied when the file is of a foreign type).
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
    void openCalendar();       // modal; rescans when the base date changed
    void openCalendarNoWait(); // F2: no rescan
    void showSymbols();
    void controlCentre();
    void collector(bool fromToolbar);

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
    void setBaseDate(const QDate &date);
    void onSliderValue(int value);
    void onRowClicked(const QModelIndex &index);
    void onHeaderClicked(int section);
    void setCopyEnabled(bool enabled);
    void showNotice(const ScanNotice &notice);
    void updateClockPanels();
    void setLabelColour(QLabel *label, const QColor &colour);
    bool collectionNotFoundBox(bool standard);
    QToolButton *buttonFor(QAction *action) const;
    void releaseCalendarButton();
    // True when the companion is there; else the beep and its not-found box.
    bool findCompanion(Program program);
    void startFromInstallFolder(Program program, const QString &argument = QString());

    const Clock &m_clock;
    QString m_argument;
    QString m_installFolder;
    ScanSettings m_settings;
    OutputSettings m_loaded;
    QDate m_loadDate;
    bool m_activated = false;
    bool m_firstActivationRan = false;
    bool m_loading = true;
    bool m_scanning = false;
    bool m_closePending = false;
    bool m_ended = false;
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
    QList<QAction *> m_toolbarActions; // Toolbar1 by position (separators included)
    QActionGroup *m_viewMenuGroup = nullptr;
    QActionGroup *m_viewButtonGroup = nullptr;
    QAction *m_calendarAction = nullptr; // the button of Toolbar2
    QList<int> m_fitColumns;             // columns that fit their contents after the next scan
    QAction *m_symbolAction = nullptr;   // the button of tbBild
    QPointer<CalendarWindow> m_calendar;
};

} // namespace qav
