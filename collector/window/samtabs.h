#pragma once

// The collector's main window: the list of the collection on tab 0 with its tool bars,
// the entry editor on tab 1, the help line, two buttons and the status bar. It shows what
// the collection model and the file commands say and forwards what the user does.

#include "collection/collectordisplay.h"
#include "collection/sorter.h"
#include "widgets/spokenlabel.h"
#include "window/collectorsettings.h"

#include <QKeySequence>
#include <QMainWindow>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QFrame;
class QAbstractItemView;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeView;

namespace qav {

class AddressBookFetch;
class AddressBookLink;
class CalendarPublish;
class PublishSideFile;
class Clock;
class CollectionFiles;
class CollectionUndo;
class ServerSession;
class CollectionModel;
class EntryEditor;
class EntryPage;
class ExportWizard;
class SearchWindow;
struct ListSelection;
class StatusIndicators;

class SamTabs : public QMainWindow, public CollectorDisplay, public SortDisplay {
    Q_OBJECT
public:
    // `argument`: the collection named on the command line, or empty.
    explicit SamTabs(const Clock &clock, const QString &argument = QString(), QWidget *parent = nullptr);
    ~SamTabs() override;

    // The list's views, numbered as the design numbers them.
    enum class View { LargeIcons = 0, SmallIcons = 1, List = 2, Report = 3 };
    // Why the window closes: the question before it differs.
    enum class CloseCause { System, OwnButton, CloseBox };

    // Help line and box texts.
    static constexpr auto kHelpToolbar = " Mauszeiger kurz ruhen lassen für Quickinfo.";
    static constexpr auto kHelpSortbar = "  - ! - sehr Zeitintensiv, sichern Sie Ihre Sortierung";
    static constexpr auto kHelpStatusBar = "Zeigt (v.l.n.r.): Dateiname, Einträge, Hinweise, Zeit und Datum";
    static constexpr auto kHelpExit = " Sichert Einstellungen und beendet ";
    // The keyboard's two ways to the context menu are named beside the mouse's.
    static constexpr auto kHelpList = " Rechte Maustaste, Menütaste oder Umschalt+F10 für Kontextmenü";
    static constexpr auto kHelpListClicked = " Rechte Maustaste, Menütaste oder Umschalt+F10 für Kontextmenü ";
    static constexpr auto kHelpListEmpty = "Sie müssen Jahrestage eingeben, oder Sammlung öffnen";
    static constexpr auto kSettingsNotSaved = "Einstellungen konnten nicht gespeichert werden.";
    // Panel 5 after a search that dimmed rows: "1 Eintrag abgeblendet", "12 Einträge abgeblendet".
    static QString dimmedStatusText(int count);
    // Every text the help line is designed to show (the window's and the editor's).
    static QStringList helpTexts();

    // The pieces, for the program's wiring and for tests.
    CollectionModel &model() const { return *m_model; }
    CollectionFiles &files() const { return *m_files; }
    QTabWidget *tabs() const { return stbSelect; }
    QTreeView *reportView() const { return lvwJT; }
    QListView *iconView() const { return m_iconView; }
    View view() const { return m_view; }
    QAction *toolAction(int number) const; // tbrButtons by position 1..18 (nullptr for separators)
    QToolButton *toolButton(int number) const;
    QToolBar *mainToolbar() const { return tbrButtons; }
    QToolBar *sortToolbar() const { return Toolbar1; }
    QToolBar *outputToolbar() const { return Toolbar2; }
    QToolButton *outputButton() const;
    // The server commands: the tool button "Server" beside the output button, its menu,
    // the fetch from the address book and the stop of a running fetch (Escape).
    QToolButton *serverButton() const { return m_serverButton; }
    QToolBar *serverToolbar() const { return m_serverBar; }
    QMenu *serverMenu() const { return m_serverMenu; }
    QAction *fetchContactsAction() const { return m_fetchContacts; }
    QAction *stopServerAction() const { return m_stopServer; }
    QAction *publishCalendarAction() const { return m_publishCalendar; }
    CalendarPublish &calendarPublish() const { return *m_publish; }
    ServerSession &serverSession() const { return *m_session; }
    AddressBookFetch &addressBookFetch() const { return *m_addressBook; }
    AddressBookLink &addressBookLink() const { return *m_addressBookLink; }
    QLabel *panel(int number) const; // 1..7
    // The text a panel stands for: panel 1 the whole name (it may show it shortened).
    QString panelText(int number) const;
    QLabel *helpLine() const { return Infobox; }
    CutLine *entryLine() const { return lblJT; }
    QLabel *entryNumber() const { return Eintragnummer; }
    QPushButton *exitButton() const { return cmdexit; }
    QPushButton *centreButton() const { return cmdbrowser; }
    QMenu *contextMenu() const { return PopUpJT; }
    // The desktop's standard keys of the main commands (open, save, save as, new, find).
    QAction *standardKeyAction(QKeySequence::StandardKey key) const;
    // Undo and redo of the collection's steps: the window's keys and the context menu's items.
    CollectionUndo &history() const { return *m_history; }
    QAction *undoAction() const { return m_undoAction; }
    QAction *redoAction() const { return m_redoAction; }
    // The controls Tab visits now, in their order (the shown tab's, the visible and enabled).
    QList<QWidget *> focusChain() const;
    QAction *menuAction(const QString &objectName) const;
    EntryPage *entryPage() const { return m_entryPage; }
    bool contextMenuEnabled() const { return m_contextMenuEnabled; }
    bool sortBarShown() const { return m_sortBarShown; }
    bool firstActivationDone() const { return m_firstActivationDone; }
    // The list's font and colours as the settings hold them.
    QFont listFont() const;
    QColor listBackground() const { return m_listBackground; }
    QColor listText() const { return m_listText; }
    // Entry editing and sorting.
    EntryEditor &editor() const { return *m_editor; }
    Sorter &sorter() const { return *m_sorter; }
    QFrame *sortPanel() const { return SSPanel1; }
    // Escape while a sort runs: stops it as the click on the status bar does.
    QAction *sortAbortKey() const { return m_sortAbortKey; }
    QProgressBar *sortProgressBar() const { return m_sortProgress; }
    // The entry last clicked (Eintragnummer) and the highlighted rows.
    ListSelection listSelection() const;
    // The folder the companions are started from (the install folder; tests use another).
    void setInstallFolder(const QString &folder) { m_installFolder = folder; }

    // The window's settings (read at start, written when it closes).
    void LoadWindowSettings();
    bool SaveWindowSettings();

    // The first activation: opens the collection named on the command line. Runs once.
    void firstActivation();
    // The session is ending: asks when there are unsaved changes and saves the window's
    // settings. True when the ending is to be cancelled.
    bool sessionEnding(bool mayAsk = true);

    // CollectorDisplay
    void setButtonEnabled(Button button, bool enabled) override;
    void setButtonDown(Button button, bool down) override;
    void setStatusText(const QString &text) override;
    void ShowBusy() override;
    void ShowReady() override;
    void setFilling(bool filling) override;
    void setSortBarShown(bool shown) override;
    void setContextMenuEnabled(bool enabled) override;
    void setEntryItemsEnabled(bool enabled) override;
    void clearEntryLabels() override;
    void processEvents() override;
    void beep() override;
    QWidget *dialogParent() override { return this; }

    // SortDisplay
    void sortStarted() override;
    void sortProgress(int percent) override;
    void sortEnded(const QString &statusText) override;

public Q_SLOTS:
    void setView(View view);
    // Tool bar click with the button's position.
    void toolbarClicked(int number);
    void chooseFont();
    void chooseBackground();
    void startOutput();
    void controlCentre();
    // "Vom Adressbuch-Server holen", and the stop of a running fetch.
    void fetchContacts();
    // "Als Kalender auf den Server schreiben".
    void publishCalendar();
    void stopServerCall();
    // A server command runs (or has ended): the stop button shows while it runs, and it and
    // Escape call `stop`; the server button waits meanwhile. (A command blocks the file
    // commands itself, CollectionFiles::setBlocked.)
    void serverCallRunning(bool running, std::function<void()> stop = {});
    void exitClicked();
    void showMouseInfo();
    // The sort tool bar's button 1..4; a click on the status bar or the progress panel.
    void sortClicked(int button);
    void abortSort();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // The tabs and the list views (samtabsviews.cpp), the tool bars (samtabstoolbars.cpp), the
    // server commands (samtabsserver.cpp), the status bar (samtabsstatus.cpp), the layout
    // (samtabslayout.cpp).
    void buildControls();
    void buildToolbars();
    void buildServerCommands();
    // The server commands wait while a collection is read or written.
    void updateServerCommands();
    // Brings the control centre up (activates it, else starts it).
    void openCentre();
    void buildStatusBar();
    void buildContextMenu();
    void buildStandardKeys();
    // Undo and redo (samtabsundo.cpp).
    void buildUndo();
    void showHistory();
    void historyStep(bool redo);
    void createColumns();
    void layoutControls();
    // The window's smallest size: the designed one, larger where the desktop's font needs
    // more room for the "Eintrag" tab's controls (its wrapped hint line, the symbol strip).
    void fitMinimumToFont();
    // Tab 0's controls, whenever its page changes size.
    void layoutListPage();
    void applyListLook();
    void entryClicked(const QModelIndex &index);
    void showListHelp();
    void setHelp(const QString &text);
    // The print dialog (Ctrl+P and the list's context menu).
    void openPrint();
    // The height the help line needs at `width` for every designed text and the one shown.
    int helpLineHeight(int width) const;
    void updateClockPanels();
    // Panel 5 takes the room its whole text needs; the name panel gives way.
    void fitStatusPanels();
    void showShownName(const QString &name);
    void showEntryCount(qint64 count);
    // A command may start only while no other runs (a reading lets the window's events
    // through); true when it is refused.
    bool refusedWhileBusy();
    // Buttons 9 and 10: the export wizard (modal) and the search window (modeless).
    void openExport();
    void openSearch();
    double listWidthTwips() const;

    // Entry editing and sorting (samtabsediting.cpp).
    void buildEditing();
    QFrame *buildSortPanel(QWidget *parent);
    bool editingEvent(QObject *watched, QEvent *event);
    void tabChanged(int index);
    // Entry commands wait while a collection is read or written or the list is sorted.
    bool editRefused();
    void openContextMenu(const QPoint &globalPos);
    bool startRename(QLineEdit *editor);
    void finishRename(int row, const QString &name);
    QAbstractItemView *shownList() const;

    const Clock &m_clock;
    QString m_argument;
    QString m_installFolder;
    CollectionModel *m_model = nullptr;
    std::unique_ptr<CollectionUndo> m_history; // goes before the model it is attached to
    QAction *m_undoAction = nullptr;
    QAction *m_redoAction = nullptr;
    std::unique_ptr<CollectionFiles> m_files;
    QPointer<ExportWizard> m_export;
    QPointer<SearchWindow> m_search;
    View m_view = View::Report;
    CloseCause m_closeCause = CloseCause::CloseBox;
    bool m_sessionEnded = false;
    bool m_activated = false;
    bool m_firstActivationDone = false;
    bool m_contextMenuEnabled = true;
    bool m_sortBarShown = false;
    bool m_filling = false;
    bool m_layingOut = false;
    bool m_fitting = false;
    bool m_listHadFocus = false;
    QColor m_listBackground;
    QColor m_listText;

    // Controls, named as the window's design names them.
    QFrame *m_tabPanel = nullptr;
    QTabWidget *stbSelect = nullptr;
    QWidget *m_listPage = nullptr;
    EntryPage *m_entryPage = nullptr;
    QTreeView *lvwJT = nullptr;
    QListView *m_iconView = nullptr;
    CutLine *lblJT = nullptr;
    QFrame *SSPanel1 = nullptr;
    QProgressBar *m_sortProgress = nullptr;
    QLabel *Eintragnummer = nullptr;
    // The row Eintragnummer shows (-1: none), kept here so no command reads it back from the label.
    int m_clickedRow = -1;
    bool m_destroying = false;
    QToolBar *tbrButtons = nullptr;
    QToolBar *Toolbar1 = nullptr;
    QToolBar *Toolbar2 = nullptr;
    QLabel *Infobox = nullptr;
    QPushButton *cmdbrowser = nullptr;
    QPushButton *cmdexit = nullptr;
    QMenu *PopUpJT = nullptr;
    QMenu *abbl_mnu = nullptr;
    StatusIndicators *m_indicators = nullptr;
    std::array<QLabel *, 8> m_panels{};
    QWidget *m_nameBox = nullptr; // panel 1 with its picture
    QString m_statusText;         // panel 5 whole (it shows it shortened only when it must)
    QTimer *m_clockTimer = nullptr;
    std::array<QAction *, 19> m_tools{}; // tbrButtons by position (none for separators)
    QActionGroup *m_viewGroup = nullptr;
    QList<QPair<QKeySequence::StandardKey, QAction *>> m_standardKeys;

    // The server commands.
    ServerSession *m_session = nullptr;
    std::unique_ptr<AddressBookLink> m_addressBookLink;
    AddressBookFetch *m_addressBook = nullptr;
    QToolBar *m_serverBar = nullptr;
    QToolButton *m_serverButton = nullptr;
    QMenu *m_serverMenu = nullptr;
    QAction *m_fetchContacts = nullptr;
    QAction *m_stopServer = nullptr;
    QAction *m_publishCalendar = nullptr;
    std::unique_ptr<PublishSideFile> m_publishSideFile;
    CalendarPublish *m_publish = nullptr;
    std::function<void()> m_serverStop;

    std::unique_ptr<EntryEditor> m_editor;
    std::unique_ptr<Sorter> m_sorter;
    QAction *m_sortAbortKey = nullptr;
    // A right click opens the menu once no second click makes it a right double click.
    QTimer *m_rightClick = nullptr;
    QPoint m_rightClickAt;
    bool m_rightDoubleClicked = false;
};

} // namespace qav
