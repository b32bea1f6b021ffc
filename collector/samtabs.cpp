#include "samtabs.h"

#include "collectorkeys.h"
#include "widgets/keyhelp.h"

#include "addressbookfetch.h"
#include "calendarpublish.h"
#include "collectionfiles.h"
#include "collectionmodel.h"
#include "core/clock.h"
#include "core/companions.h"
#include "core/settings.h"
#include "core/sound.h"
#include "entryeditor.h"
#include "entrypage.h"
#include "exportwizard.h"
#include "printdialog.h"
#include "searchwindow.h"
#include "serversession.h"
#include "widgets/dialogs.h"
#include "widgets/spokenlabel.h"
#include "widgets/statusindicators.h"
#include "widgets/toolbarpictures.h"
#include "widgets/twips.h"
#include "widgets/viewaccessibility.h"
#include "widgets/windowsupport.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSessionManager>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>
#include <functional>

namespace qav {

namespace {

constexpr auto kTitle = "Sammlungen";

// Rows of the list: the symbol as the first column's picture, the date centred, and a
// dimmed entry greyed out in every view.
class EntryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Renaming in place: the window decides whether it may start and takes the new name
    // (the entry commands keep the file's rules).
    std::function<bool(QLineEdit *)> startRename;
    std::function<void(int, const QString &)> finishRename;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        auto *line = qobject_cast<QLineEdit *>(editor);
        if (line && startRename && !startRename(line)) {
            delete editor;
            return nullptr;
        }
        return editor;
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        auto *line = qobject_cast<QLineEdit *>(editor);
        if (line && finishRename)
            finishRename(index.row(), line->text());
        else
            QStyledItemDelegate::setModelData(editor, model, index);
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.column() == CollectionModel::NameColumn) {
            option->icon = symbolPicture(index.data(CollectionModel::SymbolRole).toInt());
            option->features |= QStyleOptionViewItem::HasDecoration;
        }
        if (index.column() == CollectionModel::DateColumn)
            option->displayAlignment = Qt::AlignCenter;
        if (index.data(CollectionModel::DimmedRole).toBool()) {
            option->state &= ~QStyle::State_Enabled;
            option->palette.setCurrentColorGroup(QPalette::Disabled);
            // The list's text colour is set for every colour group: the grey is a blend of
            // it with the background, so it shows whatever colours the user chose.
            const QColor text = option->palette.color(QPalette::Active, QPalette::Text);
            const QColor base = option->palette.color(QPalette::Active, QPalette::Base);
            const QColor grey((text.red() + 2 * base.red()) / 3, (text.green() + 2 * base.green()) / 3,
                              (text.blue() + 2 * base.blue()) / 3);
            option->palette.setColor(QPalette::Text, grey);
            option->palette.setColor(QPalette::HighlightedText, grey);
        }
    }
};

// Panel 1: the collection's name, shortened in its middle to the room it gets; the tool
// tip holds it whole.
class NamePanel : public QLabel {
public:
    explicit NamePanel(QWidget *parent) : QLabel(parent)
    {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setAccessibleDescription(QStringLiteral("Sammlung"));
    }
    QString name() const { return m_name; }
    void setName(const QString &name)
    {
        m_name = name;
        setToolTip(name);
        setAccessibleName(name);
        elide();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        elide();
    }

private:
    void elide()
    {
        setText(fontMetrics().elidedText(m_name, Qt::ElideMiddle, std::max(0, contentsRect().width() - 4)));
    }
    QString m_name;
};

void paintBlack(QLabel *l, const char *name, const QColor &text)
{
    l->setObjectName(QLatin1String(name));
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, Qt::black);
    p.setColor(QPalette::WindowText, text);
    l->setPalette(p);
}

struct ToolDef {
    int number;
    const char *key;
    const char *tip;
    int picture;
};

// The main tool bar: positions 5, 8, 11 and 16 are separators.
constexpr ToolDef kTools[] = {
    {1, "bericht", "Bericht", 1},
    {2, "senk", "Senkrecht", 2},
    {3, "flach", "Fläche", 3},
    {4, "horiz", "Horizontal", 4},
    {6, "schrift", "Schrift ändern", 5},
    {7, "farbe", "Hintergrundfarbe ändern", 6},
    {9, "wizard", "Export..", 17},
    {10, "suche", "", 18},
    {12, "open", "Sammlung öffnen", 7},
    {13, "", "Sammlung hinzufügen", 19},
    {14, "save as", "Sammlung speichern unter..", 20},
    {15, "save", "Sammlung speichern", 21},
    {17, "", "Neue Sammlung erstellen", 22},
    {18, "", "Standardsammlung öffnen", 8},
};

constexpr const char *kSortTips[] = {
    "sortiert aufsteigend nach Tag+Monat (Jahrestag)",
    "sortiert absteigend nach Tag+Monat (Jahrestag)",
    "sortiert nach Alter, aufsteigend",
    "sortiert nach Alter, absteigend",
};

} // namespace

SamTabs::SamTabs(const Clock &clock, const QString &argument, QWidget *parent)
    : QMainWindow(parent), m_clock(clock), m_argument(argument), m_installFolder(InstallFolder())
{
    setObjectName(QStringLiteral("SamTabs"));
    setWindowTitle(programCaption(Program::Collector));
    setWindowIcon(suitePicture(QStringLiteral(":/qav/app.png")));
    m_model = new CollectionModel(this);
    m_files = std::make_unique<CollectionFiles>(*m_model, *this, m_clock);
    buildControls();
    buildServerCommands();
    buildToolbars();
    buildStatusBar();
    buildContextMenu();
    buildEditing();
    buildStandardKeys();
    // Shift+F10 and the Menu key open the list's context menu in every view.
    for (QAbstractItemView *v : {static_cast<QAbstractItemView *>(lvwJT), static_cast<QAbstractItemView *>(m_iconView)})
        enableContextMenuKeys(v);
    installKeyHelp(this, windowTitle() + QStringLiteral(": Tasten"), QString::fromUtf8(kCollectorKeys));

    // The design size: the place a stored top or left is clamped with.
    resize(twipsToPx(kCollectorMinWidthTwips, this), twipsToPx(5430, this));
    // Start-up: the time panel marks the first activation; the columns; the start sound.
    m_panels[6]->setEnabled(false);
    createColumns();
    const CollectorSettings loaded = CollectorSettings::load(listWidthTwips());
    if (loaded.playSound && !loaded.sound0.isEmpty())
        PlayWaveAsync(loaded.sound0);
    LoadWindowSettings();
    setMinimumSize(twipsToPx(kCollectorMinWidthTwips, this), twipsToPx(kCollectorMinHeightTwips, this));
    ShowReady();
    for (Button b : {Button::Export, Button::Search, Button::Add, Button::SaveAs})
        setButtonEnabled(b, false);

    // Panels 1 and 2 and the save button are views of the model.
    connect(m_model, &CollectionModel::shownNameChanged, this, &SamTabs::showShownName);
    connect(m_model, &CollectionModel::entryCountChanged, this, &SamTabs::showEntryCount);
    connect(m_model, &CollectionModel::modifiedChanged, m_tools[15], &QAction::setEnabled);
    showShownName(m_model->shownName());
    showEntryCount(m_model->entryCount());
    m_tools[15]->setEnabled(m_model->isModified());
    setStatusText(QStringLiteral("Bereit."));

    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &manager) {
        if (sessionEnding(manager.allowsInteraction()))
            manager.cancel();
    });
    m_clockTimer->start();
    updateClockPanels();
    layoutControls();
    layoutListPage();
    // The keyboard starts in the list: the arrows walk through the entries.
    lvwJT->setFocus();
}

SamTabs::~SamTabs()
{
    // The filters see the events of children being destroyed; they must not look at them.
    m_destroying = true;
    // The views go before the model they show.
    delete lvwJT;
    delete m_iconView;
}

// ---- Controls ----------------------------------------------------------------------

void SamTabs::buildControls()
{
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralArea"));
    central->setMouseTracking(true);
    setCentralWidget(central);

    m_tabPanel = new QFrame(central);
    m_tabPanel->setObjectName(QStringLiteral("pnlTabs"));
    m_tabPanel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    stbSelect = new QTabWidget(m_tabPanel);
    stbSelect->setObjectName(QStringLiteral("stbSelect"));
    m_listPage = new QWidget;
    m_listPage->setObjectName(QStringLiteral("tabSammlung"));
    m_listPage->installEventFilter(this);
    m_entryPage = new EntryPage;
    // The page's buttons change with the editor's mode: the window may need more room.
    m_entryPage->installEventFilter(this);
    stbSelect->addTab(m_listPage, QStringLiteral("Sammlung"));
    stbSelect->addTab(m_entryPage, QStringLiteral("Eintrag"));
    connect(stbSelect, &QTabWidget::currentChanged, this, [this](int index) {
        // Back on the list: it is laid out anew (the window may have changed meanwhile).
        if (index == 0)
            layoutListPage();
    });

    // The changing lines say what they show; what they are is their description. The
    // entry line is cut with "…" where the entry is longer than the line.
    lblJT = new CutLine(m_listPage, QStringLiteral("aktueller Jahrestag"));
    paintBlack(lblJT, "lblJT", QColor(0, 255, 0));
    QFont bold = lblJT->font();
    bold.setBold(true);
    lblJT->setFont(bold);
    lblJT->setTextInteractionFlags(Qt::TextSelectableByMouse);
    SSPanel1 = buildSortPanel(m_listPage);
    Eintragnummer = new QLabel(m_listPage);
    Eintragnummer->setObjectName(QStringLiteral("Eintragnummer"));
    Eintragnummer->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Eintragnummer->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    announceLabel(Eintragnummer, QStringLiteral("Eintragnummer"));
    Eintragnummer->setToolTip(QStringLiteral("Eintragnummer"));

    // One delegate for each view: a view answers only for the editors it opened.
    auto makeDelegate = [this] {
        auto *delegate = new EntryDelegate(this);
        delegate->startRename = [this](QLineEdit *editor) { return startRename(editor); };
        delegate->finishRename = [this](int row, const QString &name) { finishRename(row, name); };
        return delegate;
    };
    lvwJT = newRowReportView(m_listPage);
    lvwJT->setObjectName(QStringLiteral("lvwJT"));
    lvwJT->setAccessibleName(QStringLiteral("Sammlung"));
    lvwJT->setModel(m_model);
    lvwJT->setItemDelegate(makeDelegate());
    lvwJT->setRootIsDecorated(false);
    lvwJT->setItemsExpandable(false);
    lvwJT->setUniformRowHeights(true);
    lvwJT->setAllColumnsShowFocus(true);
    lvwJT->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvwJT->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvwJT->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvwJT->setIconSize(QSize(16, 16));
    lvwJT->header()->setStretchLastSection(false);
    lvwJT->header()->setMinimumSectionSize(1);
    lvwJT->header()->setSectionsMovable(false);

    m_iconView = new QListView(m_listPage);
    m_iconView->setObjectName(QStringLiteral("lvwJTSymbole"));
    m_iconView->setAccessibleName(QStringLiteral("Sammlung"));
    m_iconView->setModel(m_model);
    m_iconView->setModelColumn(CollectionModel::NameColumn);
    m_iconView->setItemDelegate(makeDelegate());
    m_iconView->setSelectionModel(lvwJT->selectionModel());
    m_iconView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // An entry is highlighted whole, as in the report view: the commands on highlighted
    // rows (Abblenden, Delete) act on it in every view.
    m_iconView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_iconView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_iconView->setUniformItemSizes(true);
    m_iconView->hide();
    // A screen reader hears only the view shown, and each entry by its name.
    exposeItemView(lvwJT);
    exposeItemView(m_iconView);
    for (QAbstractItemView *v :
         {static_cast<QAbstractItemView *>(lvwJT), static_cast<QAbstractItemView *>(m_iconView)}) {
        connect(v, &QAbstractItemView::clicked, this, &SamTabs::entryClicked);
        // The keyboard moves the current entry as a click does.
        connect(v->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this, v](const QModelIndex &current) {
                    if (!current.isValid())
                        return;
                    // The entry shown above the list is also highlighted, so the keys that act on
                    // highlighted rows (Delete) act on it.
                    if (!v->selectionModel()->hasSelection())
                        v->selectionModel()->select(current, QItemSelectionModel::Select | QItemSelectionModel::Rows);
                    entryClicked(current);
                });
        v->viewport()->setMouseTracking(true);
        v->viewport()->installEventFilter(this);
    }

    Infobox = new QLabel(central);
    Infobox->setObjectName(QStringLiteral("Infobox"));
    Infobox->setAutoFillBackground(true);
    Infobox->setFrameStyle(QFrame::Box | QFrame::Plain);
    Infobox->setAlignment(Qt::AlignCenter);
    // A text wider than the line wraps; the line is as tall as the longest text needs.
    Infobox->setWordWrap(true);
    announceLabel(Infobox, QStringLiteral("Hilfezeile"));
    {
        QPalette p = Infobox->palette();
        p.setColor(QPalette::Window, Qt::black);
        p.setColor(QPalette::WindowText, Qt::yellow);
        Infobox->setPalette(p);
    }

    cmdbrowser = new QPushButton(QStringLiteral("&Zentrale"), central);
    cmdbrowser->setObjectName(QStringLiteral("cmdbrowser"));
    connect(cmdbrowser, &QPushButton::clicked, this, &SamTabs::controlCentre);
    cmdexit = new QPushButton(QStringLiteral("&Beenden"), central);
    cmdexit->setObjectName(QStringLiteral("cmdexit"));
    connect(cmdexit, &QPushButton::clicked, this, &SamTabs::exitClicked);
    for (QWidget *w : {static_cast<QWidget *>(central), static_cast<QWidget *>(cmdexit)})
        w->installEventFilter(this);

    // The order of Tab: focusChain().
}

void SamTabs::buildToolbars()
{
    tbrButtons = new QToolBar(m_listPage);
    tbrButtons->setObjectName(QStringLiteral("tbrButtons"));
    m_viewGroup = new QActionGroup(this);
    m_viewGroup->setExclusive(true);
    int next = 1;
    for (const ToolDef &t : kTools) {
        for (; next < t.number; ++next)
            tbrButtons->addSeparator();
        const QString tip = QString::fromUtf8(t.tip);
        // A picture-only button is named by its tool tip.
        QAction *a = tbrButtons->addAction(toolbarPicture(t.picture), tip);
        a->setObjectName(QStringLiteral("tbrButtons_%1").arg(t.number));
        a->setProperty("key", QString::fromUtf8(t.key));
        a->setToolTip(tip);
        m_tools[size_t(t.number)] = a;
        if (t.number <= 4) {
            a->setCheckable(true);
            m_viewGroup->addAction(a);
        }
        const int number = t.number;
        connect(a, &QAction::triggered, this, [this, number] { toolbarClicked(number); });
        next = t.number + 1;
    }
    m_tools[1]->setChecked(true);
    // The search button has no tool tip: its key names it.
    toolButton(10)->setAccessibleName(QStringLiteral("Suche"));
    // Disabling a button releases it: the search button is held down again (eventFilter).
    toolButton(10)->installEventFilter(this);

    Toolbar1 = new QToolBar(m_listPage);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    for (int i = 0; i < 4; ++i) {
        QAction *a = Toolbar1->addAction(toolbarPicture(24 + i), QString::fromUtf8(kSortTips[i]));
        a->setObjectName(QStringLiteral("Toolbar1_%1").arg(i + 1));
    }
    Toolbar1->hide();

    Toolbar2 = new QToolBar(m_listPage);
    Toolbar2->setObjectName(QStringLiteral("Toolbar2"));
    QAction *output = Toolbar2->addAction(toolbarPicture(23), QStringLiteral("neue Ausgabe starten.."));
    output->setObjectName(QStringLiteral("Toolbar2_1"));
    connect(output, &QAction::triggered, this, &SamTabs::startOutput);
    // The server commands in a bar of their own in the tabs' corner: reached from either
    // tab, and the row of tool bars keeps its designed room.
    m_serverBar = new QToolBar(stbSelect);
    m_serverBar->setObjectName(QStringLiteral("tbrServer"));
    m_serverBar->addWidget(m_serverButton);
    // Shown only while a fetch runs.
    m_serverBar->addAction(m_stopServer);
    m_stopServer->setVisible(false);
    stbSelect->setCornerWidget(m_serverBar, Qt::TopRightCorner);

    for (QToolBar *t : {tbrButtons, Toolbar1, m_serverBar, Toolbar2}) {
        // Close together, so the three fit in one row at the window's designed width.
        t->setStyleSheet(QStringLiteral("QToolBar { spacing: 0px; padding: 0px 1px; }"));
        t->setIconSize(QSize(16, 16));
        t->setMovable(false);
        t->setFloatable(false);
        t->installEventFilter(this);
        // The keyboard reaches every button too.
        for (QAction *a : t->actions())
            if (auto *w = qobject_cast<QToolButton *>(t->widgetForAction(a)))
                w->setFocusPolicy(Qt::TabFocus);
    }
}

void SamTabs::buildServerCommands()
{
    m_session = new ServerSession(this, nullptr, this);
    m_session->setOpenCentre([this] { openCentre(); });
    m_addressBookLink = std::make_unique<AddressBookLink>();
    m_files->addSideFile(m_addressBookLink.get());
    m_addressBook = new AddressBookFetch(*m_model, *this, *m_files, *m_session, *m_addressBookLink, this);

    m_serverMenu = new QMenu(QStringLiteral("Server"), this);
    m_serverMenu->setObjectName(QStringLiteral("mnuServer"));
    m_fetchContacts = m_serverMenu->addAction(QStringLiteral("Vom &Adressbuch-Server holen"));
    m_fetchContacts->setObjectName(QStringLiteral("mnuAdressbuchHolen"));
    m_fetchContacts->setToolTip(QStringLiteral("Geburtstage und Jahrestage aus dem Adressbuch in die Sammlung holen"));
    connect(m_fetchContacts, &QAction::triggered, this, &SamTabs::fetchContacts);
    m_publishCalendar = m_serverMenu->addAction(QStringLiteral("Als &Kalender auf den Server schreiben"));
    m_publishCalendar->setObjectName(QStringLiteral("mnuKalenderSchreiben"));
    m_publishCalendar->setToolTip(QStringLiteral(
        "Die Jahrestage der Sammlung als Termine mit Erinnerung in den Kalender auf dem Server schreiben"));
    connect(m_publishCalendar, &QAction::triggered, this, &SamTabs::publishCalendar);
    // However it opens (Alt+S, Space, the mouse), the menu starts on its first item: Return
    // acts at once, and a screen reader hears which item the keyboard is on.
    connect(m_serverMenu, &QMenu::aboutToShow, this, [this] {
        QTimer::singleShot(0, m_serverMenu, [menu = m_serverMenu] {
            if (!menu->isVisible() || menu->activeAction())
                return;
            for (QAction *a : menu->actions())
                if (a->isVisible() && a->isEnabled() && !a->isSeparator()) {
                    menu->setActiveAction(a);
                    return;
                }
        });
    });
    m_publishSideFile = std::make_unique<PublishSideFile>(*m_model);
    m_files->addSideFile(m_publishSideFile.get());
    m_publish = new CalendarPublish(*m_model, *this, m_clock, this);
    m_publish->setFailureHandler([this](const dav::Error &error) {
        if (m_session->askToRetry(error))
            return CalendarPublish::OnFailure::Retry;
        // Nothing reached the server: the session's box for the error (a refused password
        // is forgotten there, so the next try asks again).
        if (error.kind != dav::ErrorKind::Server && error.kind != dav::ErrorKind::BadAnswer) {
            m_session->showError(QString::fromUtf8(CalendarPublish::kTitle), error);
            return CalendarPublish::OnFailure::Shown;
        }
        return CalendarPublish::OnFailure::Summary;
    });

    // A picture button with a menu, beside the output button: Tab reaches it, Space or the
    // arrow down opens the menu, Alt+S too from anywhere in the window.
    m_serverButton = new QToolButton;
    m_serverButton->setObjectName(QStringLiteral("cmdServer"));
    m_serverButton->setIcon(toolbarPicture(28));
    m_serverButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_serverButton->setIconSize(QSize(16, 16));
    // No arrow beside the picture: the bar has just the room of one more button.
    m_serverButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
    m_serverButton->setPopupMode(QToolButton::InstantPopup);
    m_serverButton->setMenu(m_serverMenu);
    m_serverButton->setToolTip(QStringLiteral("Adressbuch- und Kalender-Server"));
    m_serverButton->setAccessibleName(QStringLiteral("Server"));
    m_serverButton->setFocusPolicy(Qt::TabFocus);
    auto *openMenu = new QAction(this);
    openMenu->setObjectName(QStringLiteral("keyServer"));
    openMenu->setShortcut(QKeySequence(Qt::ALT | Qt::Key_S));
    openMenu->setShortcutContext(Qt::WindowShortcut);
    connect(openMenu, &QAction::triggered, this, [this] {
        if (m_serverButton->isEnabled() && m_serverButton->isVisible())
            m_serverButton->showMenu();
    });
    addAction(openMenu);

    m_stopServer = new QAction(toolbarPicture(29), QStringLiteral("Holen abbrechen"), this);
    m_stopServer->setObjectName(QStringLiteral("cmdServerStop"));
    m_stopServer->setToolTip(QStringLiteral("Holen abbrechen (Esc)"));
    m_stopServer->setShortcut(QKeySequence(Qt::Key_Escape));
    m_stopServer->setShortcutContext(Qt::WindowShortcut);
    m_stopServer->setEnabled(false);
    connect(m_stopServer, &QAction::triggered, this, &SamTabs::stopServerCall);
    // Escape works wherever the keyboard is in the window, the button need not be shown.
    addAction(m_stopServer);

    connect(m_publish, &CalendarPublish::runningChanged, this, [this](bool running) {
        // The file commands wait: the side file belongs to the collection's present name.
        m_files->setBlocked(running);
        if (running) {
            m_stopServer->setText(QStringLiteral("Schreiben abbrechen"));
            m_stopServer->setToolTip(QStringLiteral("Schreiben abbrechen (Esc)"));
        }
        serverCallRunning(running, [this] { m_publish->stop(); });
    });
    connect(m_addressBook, &AddressBookFetch::runningChanged, this, [this](bool running) {
        if (running) {
            m_stopServer->setText(QStringLiteral("Holen abbrechen"));
            m_stopServer->setToolTip(QStringLiteral("Holen abbrechen (Esc)"));
        }
        serverCallRunning(running, [this] { m_addressBook->stop(); });
    });
}

void SamTabs::serverCallRunning(bool running, std::function<void()> stop)
{
    m_serverStop = running ? std::move(stop) : std::function<void()>();
    m_stopServer->setEnabled(running);
    m_stopServer->setVisible(running);
    if (QWidget *w = m_serverBar->widgetForAction(m_stopServer)) {
        // The command's own stop text ("Holen abbrechen", "Schreiben abbrechen").
        w->setAccessibleName(m_stopServer->text());
        w->setFocusPolicy(Qt::TabFocus);
    }
    updateServerCommands();
}

void SamTabs::updateServerCommands()
{
    if (m_serverButton)
        m_serverButton->setEnabled(!m_files->isBusy() && !m_filling);
}

void SamTabs::fetchContacts()
{
    if (refusedWhileBusy())
        return;
    m_addressBook->run();
}

void SamTabs::publishCalendar()
{
    if (refusedWhileBusy() || m_addressBook->isRunning() || m_publish->isRunning())
        return;
    const QString title = QString::fromUtf8(CalendarPublish::kTitle);
    // Said before the server is asked for anything (or a password asked for).
    if (m_model->isUnnamed()) {
        m_publish->start(m_session->client(), QUrl());
        return;
    }
    ShowBusy();
    setStatusText(QStringLiteral(" Verbindung zum Kalender-Server.."));
    QPointer<SamTabs> self(this);
    m_session->prepare([self, title](bool ready) {
        if (!self)
            return;
        const QUrl calendar = self->m_session->account().calendar;
        if (ready && calendar.isEmpty()) {
            self->m_session->askToSetUp(title, {QStringLiteral("Es ist noch kein Kalender auf dem Server gewählt."),
                                                QString::fromUtf8(ServerSession::kSetUpInCentreLine)});
            ready = false;
        }
        if (!ready || !self->m_publish->start(self->m_session->client(), calendar)) {
            self->ShowReady();
            self->setStatusText(QStringLiteral("Bereit."));
        }
    });
}

void SamTabs::stopServerCall()
{
    if (m_serverStop)
        m_serverStop();
}

void SamTabs::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("SB1"));
    bar->setSizeGripEnabled(false);
    bar->installEventFilter(this);
    auto *row = new QWidget(bar);
    row->setObjectName(QStringLiteral("SB1Panels"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 2, 0);
    layout->setSpacing(2);
    m_indicators = new StatusIndicators(this);
    auto framed = [row](QLabel *l, int number) {
        l->setObjectName(QStringLiteral("panel%1").arg(number));
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        return l;
    };
    auto withPicture = [row](QLabel *panel, int picture) {
        auto *box = new QFrame(row);
        box->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        auto *l = new QHBoxLayout(box);
        l->setContentsMargins(2, 0, 2, 0);
        l->setSpacing(3);
        auto *pic = new QLabel(box);
        pic->setPixmap(toolbarPicture(picture).pixmap(14, 14));
        l->addWidget(pic);
        l->addWidget(panel, 1);
        panel->setFrameStyle(QFrame::NoFrame);
        return box;
    };
    m_panels[1] = new NamePanel(row);
    m_panels[1]->setObjectName(QStringLiteral("panel1"));
    m_panels[2] = new QLabel(row);
    m_panels[2]->setObjectName(QStringLiteral("panel2"));
    m_panels[3] = m_indicators->readyPanel();
    m_panels[4] = m_indicators->busyPanel();
    m_panels[5] = framed(new QLabel(row), 5);
    m_panels[6] = framed(new QLabel(row), 6);
    m_panels[7] = framed(new QLabel(row), 7);
    m_panels[5]->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    m_panels[6]->setAlignment(Qt::AlignCenter);
    m_panels[7]->setAlignment(Qt::AlignCenter);
    announceLabel(m_panels[2], QStringLiteral("Einträge"));
    announceLabel(m_panels[6], QStringLiteral("Zeit"));
    announceLabel(m_panels[7], QStringLiteral("Datum"));
    // Panel 5 may show its text shortened: its name is the whole text (setStatusText).
    m_panels[5]->setAccessibleDescription(QStringLiteral("Status"));
    QWidget *name = withPicture(m_panels[1], 7);
    m_nameBox = name;
    row->installEventFilter(this);
    QWidget *count = withPicture(m_panels[2], 1);
    layout->addWidget(name, 3);
    layout->addWidget(count, 0);
    layout->addWidget(m_panels[3]);
    layout->addWidget(m_panels[4]);
    layout->addWidget(m_panels[5], 0);
    layout->addWidget(m_panels[6]);
    layout->addWidget(m_panels[7]);
    bar->addWidget(row, 1);

    m_clockTimer = new QTimer(this);
    m_clockTimer->setInterval(1000);
    connect(m_clockTimer, &QTimer::timeout, this, &SamTabs::updateClockPanels);
}

void SamTabs::buildContextMenu()
{
    PopUpJT = new QMenu(this);
    PopUpJT->setObjectName(QStringLiteral("PopUpJT"));
    auto item = [](QMenu *menu, const char *name, const QString &caption) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    QAction *edit = item(PopUpJT, "puEdit", QStringLiteral("&bearbeiten"));
    PopUpJT->setDefaultAction(edit);
    item(PopUpJT, "puNew", QStringLiteral("&hinzufügen"));
    item(PopUpJT, "puKill", QStringLiteral("&löschen"));
    item(PopUpJT, "puAbblenden", QStringLiteral("&Abblenden / Abbl. aufheben"));
    PopUpJT->addSeparator();
    abbl_mnu = PopUpJT->addMenu(QStringLiteral("Aus&wahl.."));
    abbl_mnu->setObjectName(QStringLiteral("abbl_mnu"));
    abbl_mnu->menuAction()->setObjectName(QStringLiteral("abbl_mnu"));
    item(abbl_mnu, "abbl_alle", QStringLiteral("&alle auswählen"));
    item(abbl_mnu, "abbl_keinen", QStringLiteral("alle a&bwählen"));
    item(abbl_mnu, "ausw_invers", QStringLiteral("Auswahl &umkehren"));
    abbl_mnu->addSeparator();
    item(abbl_mnu, "ausw_kill", QStringLiteral("Auswahl &löschen"));
    abbl_mnu->addSeparator();
    item(abbl_mnu, "mnuSELEDITicon", QStringLiteral("bearbeiten Symbol.."));
    item(abbl_mnu, "mnuSELEDITrem", QStringLiteral("bearbeiten Bemerkung.."));
    item(abbl_mnu, "mnuSELEDITname", QStringLiteral("bearbeiten Name/Beschreibung.."));
    PopUpJT->addSeparator();
    QAction *info = item(PopUpJT, "mnuMausInfo", QStringLiteral("Maus-Info"));
    connect(info, &QAction::triggered, this, &SamTabs::showMouseInfo);
    QAction *print = item(PopUpJT, "puDrucken", QStringLiteral("&Drucken…"));
    connect(print, &QAction::triggered, this, &SamTabs::openPrint);
    // An empty list has no entry to act on.
    setEntryItemsEnabled(false);
}

void SamTabs::buildStandardKeys()
{
    // The desktop's keys for the main commands, besides their buttons. They live on the
    // window, so they work from either tab; each one acts as its button does, and only
    // while that button is enabled. The buttons keep their designed tool tips.
    const struct {
        QKeySequence::StandardKey key;
        int button;
        const char *name;
    } keys[] = {{QKeySequence::Open, 12, "keyOpen"},
                {QKeySequence::Save, 15, "keySave"},
                {QKeySequence::SaveAs, 14, "keySaveAs"},
                {QKeySequence::New, 17, "keyNew"},
                {QKeySequence::Find, 10, "keyFind"}};
    for (const auto &k : keys) {
        auto *a = new QAction(m_tools[size_t(k.button)]->toolTip(), this);
        a->setObjectName(QLatin1String(k.name));
        QList<QKeySequence> bindings = QKeySequence::keyBindings(k.key);
        // Not every desktop's scheme has a key for "save as"; the common one stands in.
        if (bindings.isEmpty() && k.key == QKeySequence::SaveAs)
            bindings.append(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
        a->setShortcuts(bindings);
        a->setShortcutContext(Qt::WindowShortcut);
        const int button = k.button;
        connect(a, &QAction::triggered, this, [this, button] {
            QAction *tool = m_tools[size_t(button)];
            if (tool->isEnabled() && tbrButtons->isEnabled())
                tool->trigger();
        });
        addAction(a);
        m_standardKeys.append({k.key, a});
    }
    auto *print = new QAction(QStringLiteral("Drucken…"), this);
    print->setObjectName(QStringLiteral("keyPrint"));
    print->setShortcuts(QKeySequence::Print);
    print->setShortcutContext(Qt::WindowShortcut);
    connect(print, &QAction::triggered, this, &SamTabs::openPrint);
    addAction(print);
}

void SamTabs::openPrint()
{
    if (!editRefused() && tbrButtons->isEnabled())
        openPrintDialog(this, *m_model, shownList()->font(), m_clock.today().year());
}

QAction *SamTabs::standardKeyAction(QKeySequence::StandardKey key) const
{
    for (const auto &k : m_standardKeys)
        if (k.first == key)
            return k.second;
    return nullptr;
}

QList<QWidget *> SamTabs::focusChain() const
{
    // The tabs, the shown tab's controls (list and tool bars, or the editor), the two buttons.
    QList<QWidget *> all{stbSelect->tabBar()};
    if (stbSelect->currentIndex() == 0) {
        all.append(shownList());
        for (QToolBar *bar : {tbrButtons, Toolbar1, Toolbar2})
            for (QAction *a : bar->actions())
                if (QWidget *w = bar->widgetForAction(a))
                    all.append(w);
    } else {
        all.append(m_entryPage->focusOrder());
    }
    all.append({cmdbrowser, cmdexit});
    // The server commands in the tabs' corner, after the tabs.
    int at = 1;
    for (QAction *a : m_serverBar->actions())
        if (QWidget *w = m_serverBar->widgetForAction(a))
            all.insert(at++, w);
    QList<QWidget *> chain;
    for (QWidget *w : all)
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            chain.append(w);
    return chain;
}

bool SamTabs::focusNextPrevChild(bool next)
{
    // Tab and Shift+Tab go round the window in the order of focusChain(); the hidden
    // view and the hidden tab are passed over. Qt asks the window for every control inside.
    const QList<QWidget *> chain = focusChain();
    QWidget *at = QApplication::focusWidget();
    int i = -1;
    for (QWidget *w = at; w && i < 0 && w != this; w = w->parentWidget())
        i = int(chain.indexOf(w));
    if (chain.isEmpty() || i < 0)
        return QMainWindow::focusNextPrevChild(next);
    const int n = int(chain.size());
    QWidget *target = chain.at((i + (next ? 1 : n - 1)) % n);
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void SamTabs::createColumns()
{
    // The widths at creation follow the list's width; the stored ones replace them.
    const double w = listWidthTwips();
    const double widths[] = {w / 3, w / 7, w / 6 - 65, w / 5};
    for (int i = 0; i < 4; ++i)
        lvwJT->header()->resizeSection(i, std::max(1, twipsToPx(widths[i], this)));
}

double SamTabs::listWidthTwips() const
{
    // W - 400, W being the window's outer width (the design's border is 120 twips wide).
    return pxToTwips(width(), this) + 120 - 400;
}

QAction *SamTabs::toolAction(int number) const
{
    return number >= 1 && number <= 18 ? m_tools[size_t(number)] : nullptr;
}

QToolButton *SamTabs::toolButton(int number) const
{
    QAction *a = toolAction(number);
    return a ? qobject_cast<QToolButton *>(tbrButtons->widgetForAction(a)) : nullptr;
}

QToolButton *SamTabs::outputButton() const
{
    return qobject_cast<QToolButton *>(Toolbar2->widgetForAction(Toolbar2->actions().first()));
}

QLabel *SamTabs::panel(int number) const
{
    return number >= 1 && number <= 7 ? m_panels[size_t(number)] : nullptr;
}

QString SamTabs::panelText(int number) const
{
    if (number == 1)
        return static_cast<NamePanel *>(m_panels[1])->name();
    if (number == 5)
        return m_statusText;
    const QLabel *l = panel(number);
    return l ? l->text() : QString();
}

QAction *SamTabs::menuAction(const QString &objectName) const
{
    if (objectName == QLatin1String("abbl_mnu"))
        return abbl_mnu->menuAction();
    return PopUpJT->findChild<QAction *>(objectName);
}

QFont SamTabs::listFont() const
{
    return lvwJT->font();
}

// ---- Settings ----------------------------------------------------------------------

void SamTabs::LoadWindowSettings()
{
    ShowBusy();
    const CollectorSettings s = CollectorSettings::load(listWidthTwips());
    // The place is clamped with the window's size as it is now (the design size at start).
    const QRect screen = this->screen() ? this->screen()->geometry() : QRect(0, 0, 1024, 768);
    QPoint at = pos();
    if (s.topTwips)
        at.setY(int(clampedPlace(twipsToPx(*s.topTwips, this), screen.height(), frameGeometry().height())));
    if (s.leftTwips)
        at.setX(int(clampedPlace(twipsToPx(*s.leftTwips, this), screen.width(), frameGeometry().width())));
    move(at);
    QSize size = this->size();
    if (s.widthTwips && *s.widthTwips > 0)
        size.setWidth(twipsToPx(*s.widthTwips, this));
    if (s.heightTwips && *s.heightTwips > 0)
        size.setHeight(twipsToPx(*s.heightTwips, this));
    resize(size);
    m_listBackground = s.background ? colourFromNumber(*s.background) : QColor(Qt::white);
    m_listText = s.fontColour ? colourFromNumber(*s.fontColour) : QColor(Qt::black);
    const QFont font = s.font(lvwJT->font());
    lvwJT->setFont(font);
    m_iconView->setFont(font);
    applyListLook();
    for (int i = 0; i < 4; ++i)
        if (const std::optional<double> w = s.columnTwips[size_t(i)])
            lvwJT->header()->resizeSection(i, std::max(1, twipsToPx(*w, this)));
    // Never sized by the user, the date column takes at least the room of a whole date in
    // the list's font (fonts here are wider than the design's).
    if (!isStored(setting::collector::Header2)) {
        const int dateWidth = QFontMetrics(font).horizontalAdvance(QStringLiteral("00.00.0000")) + 12;
        lvwJT->header()->resizeSection(CollectionModel::DateColumn,
                                       std::max(lvwJT->header()->sectionSize(CollectionModel::DateColumn), dateWidth));
    }
    ShowReady();
}

bool SamTabs::SaveWindowSettings()
{
    ShowBusy();
    CollectorWindowValues v;
    const QRect normal = isMinimized() || isMaximized() ? normalGeometry() : geometry();
    const QPoint at = isMinimized() || isMaximized() ? normal.topLeft() : frameGeometry().topLeft();
    v.leftTwips = pxToTwips(at.x(), this);
    v.topTwips = pxToTwips(at.y(), this);
    v.widthTwips = pxToTwips(normal.width(), this);
    v.heightTwips = pxToTwips(normal.height(), this);
    v.background = colourNumber(m_listBackground);
    v.fontColour = colourNumber(m_listText);
    v.font = lvwJT->font();
    for (int i = 0; i < 4; ++i) {
        // A column too narrow to see is given a width the user can take hold of again.
        if (lvwJT->header()->sectionSize(i) < 1)
            lvwJT->header()->resizeSection(i, twipsToPx(kCollectorNarrowColumnTwips, this));
        v.columnTwips[size_t(i)] = pxToTwips(lvwJT->header()->sectionSize(i), this);
    }
    const bool saved = SaveCollectorSettings(v);
    if (!saved)
        setStatusText(QString::fromUtf8(kSettingsNotSaved));
    ShowReady();
    return saved;
}

void SamTabs::applyListLook()
{
    for (QAbstractItemView *v :
         {static_cast<QAbstractItemView *>(lvwJT), static_cast<QAbstractItemView *>(m_iconView)}) {
        QPalette p = v->palette();
        p.setColor(QPalette::Base, m_listBackground);
        p.setColor(QPalette::Text, m_listText);
        v->setPalette(p);
    }
}

// ---- Display -----------------------------------------------------------------------

void SamTabs::setButtonEnabled(Button button, bool enabled)
{
    // The save button shows whether the collection has unsaved changes, nothing else.
    if (button == Button::Save)
        return;
    if (QAction *a = toolAction(int(button)))
        a->setEnabled(enabled);
}

void SamTabs::setButtonDown(Button button, bool down)
{
    if (QToolButton *b = toolButton(int(button)))
        b->setDown(down);
}

void SamTabs::setStatusText(const QString &text)
{
    updateServerCommands();
    m_statusText = text;
    m_panels[5]->setToolTip(text);
    m_panels[5]->setAccessibleName(text);
    fitStatusPanels();
}

void SamTabs::fitStatusPanels()
{
    QLabel *panel = m_panels[5];
    QWidget *row = panel->parentWidget();
    auto *layout = row ? row->layout() : nullptr;
    if (!layout)
        return;
    const QFontMetrics fm = panel->fontMetrics();
    const int chrome = 2 * panel->frameWidth() + 2 * panel->margin() + 6;
    // Even empty it keeps the room of "Bereit.", so it still reads as a panel.
    const int least = fm.horizontalAdvance(QStringLiteral("Bereit.")) + chrome;
    const int need = std::max(least, fm.horizontalAdvance(m_statusText) + chrome);
    // What the row has left beside the other panels and the least of the name panel.
    int others = 0;
    int shown = 0;
    for (int i = 0; i < layout->count(); ++i) {
        QWidget *w = layout->itemAt(i)->widget();
        if (!w || w == panel || w->isHidden())
            continue;
        ++shown;
        others += w == m_nameBox ? m_nameBox->minimumSizeHint().width() + fm.horizontalAdvance(QChar(0x2026)) + 4
                                 : w->sizeHint().width();
    }
    const QMargins margins = layout->contentsMargins();
    const int room = row->width() - margins.left() - margins.right() - layout->spacing() * shown - others;
    const int width = std::max(least, std::min(need, room));
    panel->setFixedWidth(width);
    // Only a text longer than the window can show (a long path) is shortened, in its middle.
    panel->setText(width >= need ? m_statusText
                                 : fm.elidedText(m_statusText, Qt::ElideMiddle, std::max(0, width - chrome)));
}

void SamTabs::ShowBusy()
{
    m_indicators->ShowBusy();
}

void SamTabs::ShowReady()
{
    m_indicators->ShowReady();
}

void SamTabs::setFilling(bool filling)
{
    if (filling == m_filling)
        return;
    m_filling = filling;
    updateServerCommands();
    QAbstractItemView *shown = m_view == View::Report ? static_cast<QAbstractItemView *>(lvwJT) : m_iconView;
    // The keyboard goes back into the list it was in before the list was hidden.
    if (filling) {
        m_listHadFocus = shown->hasFocus();
        // Taken off the list before it hides, the keyboard does not pass to the next button
        // (a screen reader would say "Zentrale" at every opening).
        if (m_listHadFocus)
            shown->clearFocus();
    }
    shown->setVisible(!filling);
    if (!filling && m_listHadFocus && stbSelect->currentIndex() == 0)
        shown->setFocus(Qt::OtherFocusReason);
    if (filling)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void SamTabs::setSortBarShown(bool shown)
{
    m_sortBarShown = shown;
    Toolbar1->setVisible(shown);
}

void SamTabs::setContextMenuEnabled(bool enabled)
{
    m_contextMenuEnabled = enabled;
}

void SamTabs::setEntryItemsEnabled(bool enabled)
{
    for (const char *name : {"puEdit", "puKill", "puAbblenden", "abbl_mnu"})
        menuAction(QLatin1String(name))->setEnabled(enabled);
}

void SamTabs::clearEntryLabels()
{
    lblJT->setWholeText(QString());
    Eintragnummer->clear();
    m_clickedRow = -1;
}

void SamTabs::processEvents()
{
    QCoreApplication::processEvents();
}

void SamTabs::beep()
{
    QApplication::beep();
}

void SamTabs::showShownName(const QString &name)
{
    static_cast<NamePanel *>(m_panels[1])->setName(name);
}

void SamTabs::showEntryCount(qint64 count)
{
    m_panels[2]->setText(QString::number(count) + QStringLiteral("  Einträge"));
}

void SamTabs::updateClockPanels()
{
    const QDateTime now = m_clock.now();
    m_panels[6]->setText(now.time().toString(QStringLiteral("hh:mm")));
    m_panels[7]->setText(now.date().toString(QStringLiteral("dd.MM.yyyy")));
}

void SamTabs::setHelp(const QString &text)
{
    Infobox->setText(text);
    if (Infobox->heightForWidth(Infobox->width()) > Infobox->height())
        layoutControls();
}

QString SamTabs::dimmedStatusText(int count)
{
    return count == 1 ? QStringLiteral("1 Eintrag abgeblendet") : QStringLiteral("%1 Einträge abgeblendet").arg(count);
}

QStringList SamTabs::helpTexts()
{
    QStringList texts;
    for (const char *t :
         {kHelpToolbar, kHelpSortbar, kHelpStatusBar, kHelpExit, kHelpList, kHelpListClicked, kHelpListEmpty})
        texts << QString::fromUtf8(t);
    texts << QStringLiteral(" Sichert Einstellungen ..") << QStringLiteral(" beende Sammler")
          << QStringLiteral(" starte Ausgabe.. Moment ..") << Sorter::helpText();
    for (int f = 0; f < 5; ++f)
        texts << editorhelp::focus(EditorField(f)) << editorhelp::hover(EditorField(f));
    texts << editorhelp::symbolPictureHover() << editorhelp::entrySymbolHover() << editorhelp::scrollBarFocus()
          << editorhelp::kollektivFocus() << editorhelp::quoteRefused();
    return texts;
}

int SamTabs::helpLineHeight(int width) const
{
    // The tallest of the designed texts and the one shown, wrapped at this width.
    QLabel probe;
    probe.setFont(Infobox->font());
    probe.setFrameStyle(Infobox->frameStyle());
    probe.setWordWrap(true);
    int tallest = 0;
    QStringList texts = helpTexts();
    texts << Infobox->text();
    for (const QString &t : std::as_const(texts)) {
        probe.setText(t);
        tallest = std::max(tallest, probe.heightForWidth(width));
    }
    return tallest;
}

// ---- Commands ----------------------------------------------------------------------

bool SamTabs::refusedWhileBusy()
{
    if (!m_files->isBusy())
        return false;
    QApplication::beep();
    return true;
}

void SamTabs::toolbarClicked(int number)
{
    if (refusedWhileBusy()) {
        // A view button keeps showing the view in use.
        if (number <= 4)
            m_tools[size_t(int(m_view) == 3 ? 1 : int(m_view) == 1 ? 2 : int(m_view) == 0 ? 3 : 4)]->setChecked(true);
        return;
    }
    switch (number) {
    case 1: setView(View::Report); break;
    case 2: setView(View::SmallIcons); break;
    case 3: setView(View::LargeIcons); break;
    case 4: setView(View::List); break;
    case 6: chooseFont(); break;
    case 7: chooseBackground(); break;
    case 12: m_files->Open(); break;
    case 13: m_files->Add(); break;
    case 14: m_files->SaveAs(); break;
    case 15: m_files->Save(); break;
    case 17: m_files->New(); break;
    case 18: m_files->OpenStandard(); break;
    case 9: openExport(); break;
    case 10: openSearch(); break;
    default: break;
    }
    updateServerCommands();
}

void SamTabs::setView(View view)
{
    m_view = view;
    const int button = view == View::Report ? 1 : view == View::SmallIcons ? 2 : view == View::LargeIcons ? 3 : 4;
    m_tools[size_t(button)]->setChecked(true);
    if (view == View::Report) {
        m_iconView->hide();
        lvwJT->setVisible(!m_filling);
        return;
    }
    arrangePictureView(m_iconView,
                       view == View::SmallIcons   ? PictureView::SmallIcons
                       : view == View::LargeIcons ? PictureView::LargeIcons
                                                  : PictureView::List,
                       QSize(110, 74));
    const bool hadFocus = lvwJT->hasFocus();
    lvwJT->hide();
    m_iconView->setVisible(!m_filling);
    if (hadFocus)
        m_iconView->setFocus();
}

void SamTabs::chooseFont()
{
    QToolButton *button = toolButton(6);
    button->setDown(true);
    ShowBusy();
    setStatusText(QStringLiteral("Schrift wählen.."));
    QColor colour = m_listText;
    if (const std::optional<QFont> f = dialogs().font(this, lvwJT->font(), &colour)) {
        lvwJT->setFont(*f);
        m_iconView->setFont(*f);
        if (colour.isValid())
            m_listText = colour;
        applyListLook();
    }
    button->setDown(false);
    ShowReady();
    setStatusText(QString());
}

void SamTabs::chooseBackground()
{
    ShowBusy();
    setStatusText(QStringLiteral("Hintergrund wählen.."));
    QToolButton *button = toolButton(7);
    button->setDown(true);
    if (const std::optional<QColor> c = dialogs().colour(this, m_listBackground); c && c->isValid()) {
        m_listBackground = *c;
        applyListLook();
    }
    button->setDown(false);
    ShowReady();
    setStatusText(QString());
}

void SamTabs::startOutput()
{
    if (refusedWhileBusy())
        return;
    if (m_indicators->isBusy())
        ShowReady();
    else
        ShowBusy();
    QAction *action = Toolbar2->actions().first();
    QToolButton *button = outputButton();
    button->setDown(true);
    action->setEnabled(false);
    setHelp(QStringLiteral(" starte Ausgabe.. Moment .."));
    if (!companionInstalled(Program::Output, m_installFolder)) {
        dialogs().message(this, QStringLiteral("QAV 2.0 - Ausgabe-Programm nicht gefunden !"),
                          QStringLiteral("Programm zur Ausgabe nicht gefunden !\n"
                                         "Das Programm muß sich im Verzeichnis des QAV 2.0 befinden"),
                          MsgIcon::Critical, MsgButtons::Ok);
    } else {
        // Without an argument: the output shows the standard collection.
        startCompanion(Program::Output, QString(), m_installFolder, m_installFolder);
    }
    setHelp(QStringLiteral(" "));
    button->setDown(false);
    action->setEnabled(true);
    ShowReady();
}

void SamTabs::controlCentre()
{
    if (refusedWhileBusy())
        return;
    openCentre();
}

void SamTabs::openCentre()
{
    ShowBusy();
    if (ActivateWindow(programCaption(Program::Centre), true)) {
        ShowReady();
        return;
    }
    if (!companionInstalled(Program::Centre, m_installFolder)) {
        QApplication::beep();
        showNotFound(this, Program::Centre);
    } else {
        startCompanion(Program::Centre, QString(), m_installFolder, m_installFolder);
    }
    ShowReady();
}

void SamTabs::exitClicked()
{
    setHelp(QStringLiteral(" Sichert Einstellungen .."));
    SaveWindowSettings();
    setHelp(QStringLiteral(" beende Sammler"));
    m_closeCause = CloseCause::OwnButton;
    close();
    m_closeCause = CloseCause::CloseBox;
}

void SamTabs::showMouseInfo()
{
    dialogs().message(this, QStringLiteral("Listenfeld im Sammler: Mausfunktionen"),
                      QStringLiteral("Funktionen der Maus im Listenfeld:\n\n"
                                     "Links-Klick = aktueller Jahrestag\n"
                                     "Links-Klick (langsam) = Namen ändern\n"
                                     "Links-Doppelklick = Eintrag bearbeiten\n\n"
                                     "Rechts-Doppelklick = Eintrag bearbeiten\n"
                                     "Rechts-Klick = Menü anzeigen\n"
                                     "Rechts-Klick + Shift = abblenden / abbl. aufheben"),
                      MsgIcon::Information, MsgButtons::Ok);
}

void SamTabs::entryClicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const CollectorRow &row = m_model->row(index.row());
    const QString sep = QStringLiteral("  ~  ");
    lblJT->setWholeText(row.name + sep + row.date + sep + row.zodiac + sep + row.remark);
    m_clickedRow = index.row();
    Eintragnummer->setText(QLatin1Char(' ') + QString::number(index.row() + 1));
    setHelp(QString::fromUtf8(kHelpListClicked));
}

void SamTabs::showListHelp()
{
    setHelp(QString::fromUtf8(m_model->rowCount() == 0 ? kHelpListEmpty : kHelpList));
}

// ---- Start, events, closing ----------------------------------------------------------

void SamTabs::firstActivation()
{
    if (m_firstActivationDone)
        return;
    m_firstActivationDone = true;
    if (!m_argument.isEmpty())
        m_files->OpenFromCommandLine(m_argument);
    // The server commands waited while the collection was read.
    updateServerCommands();
    m_panels[6]->setEnabled(true);
}

bool SamTabs::event(QEvent *e)
{
    const bool result = QMainWindow::event(e);
    if (e->type() == QEvent::FontChange)
        fitMinimumToFont();
    if (e->type() == QEvent::WindowActivate && !m_activated) {
        m_activated = true;
        // After the activation is complete, so the boxes of the reading have a window.
        QTimer::singleShot(0, this, &SamTabs::firstActivation);
    }
    // Without the focus (a desktop that refuses it to a window it did not start itself)
    // the collection of the command line is opened all the same.
    if (e->type() == QEvent::Show && !m_activated) {
        QTimer::singleShot(kActivationWaitMs, this, [this] {
            if (m_activated || !isVisible())
                return;
            m_activated = true;
            firstActivation();
        });
    }
    return result;
}

bool SamTabs::eventFilter(QObject *watched, QEvent *e)
{
    if (m_destroying)
        return false;
    if (editingEvent(watched, e))
        return true;
    if (e->type() == QEvent::EnabledChange && m_search && watched == toolButton(10)) {
        // The search window is open: its button stays down while the tool bar is disabled
        // and enabled again (a sort), which on its own would release it.
        auto *button = static_cast<QToolButton *>(watched);
        static_cast<QObject *>(button)->event(e);
        button->setDown(true);
        return true;
    }
    switch (e->type()) {
    case QEvent::Enter:
        if (watched == centralWidget())
            setHelp(QString());
        else if (watched == tbrButtons)
            setHelp(QString::fromUtf8(kHelpToolbar));
        else if (watched == Toolbar1)
            setHelp(QString::fromUtf8(kHelpSortbar));
        else if (watched == statusBar() && !SSPanel1->isVisible())
            setHelp(QString::fromUtf8(kHelpStatusBar));
        else if (watched == cmdexit)
            setHelp(QString::fromUtf8(kHelpExit));
        else if (watched == lvwJT->viewport() || watched == m_iconView->viewport())
            showListHelp();
        break;
    case QEvent::Leave:
        // Off a control the help line goes back to the free area's text (none); while a sort
        // runs it keeps telling how to stop it.
        if ((watched == tbrButtons || watched == Toolbar1 || watched == statusBar() || watched == cmdexit ||
             watched == lvwJT->viewport() || watched == m_iconView->viewport()) &&
            !(m_sorter && m_sorter->isRunning()))
            setHelp(QString());
        break;
    case QEvent::LayoutRequest:
        if (watched == m_entryPage)
            fitMinimumToFont();
        break;
    case QEvent::Resize:
        if (watched == m_listPage)
            layoutListPage();
        else if (m_nameBox && watched == m_nameBox->parentWidget())
            fitStatusPanels();
        break;
    case QEvent::FocusIn:
        if (watched == cmdexit)
            setHelp(QString::fromUtf8(kHelpExit));
        break;
    default: break;
    }
    return QMainWindow::eventFilter(watched, e);
}

void SamTabs::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    if (isMinimized())
        return;
    const int minWidth = std::max(twipsToPx(kCollectorMinWidthTwips, this), minimumWidth());
    const int minHeight = std::max(twipsToPx(kCollectorMinHeightTwips, this), minimumHeight());
    // Not every window system answers a resize from inside a resize with another resize
    // event, so the layout follows right away.
    if (width() < minWidth || height() < minHeight)
        resize(std::max(width(), minWidth), std::max(height(), minHeight));
    layoutControls();
    fitMinimumToFont();
}

void SamTabs::layoutControls()
{
    if (m_layingOut || !stbSelect)
        return;
    m_layingOut = true;
    auto px = [this](double twips) { return twipsToPx(twips, this); };
    // W is the outer width the design counts with, W' and H the inner width and height.
    const double inner = pxToTwips(width(), this);
    const double W = inner + 120;
    const double H = pxToTwips(height(), this);
    // The help line shows each of its texts whole: where one needs two lines it is taller,
    // above the status bar, and the tabs end above it.
    // The two buttons keep their designed width unless a larger font needs more for their
    // texts; the help line then leaves them the room.
    const auto buttonWidth = [px](QPushButton *b) {
        QStyleOptionButton o;
        o.initFrom(b);
        const int chrome = b->width() - b->style()->subElementRect(QStyle::SE_PushButtonContents, &o, b).width();
        const QString text = QString(b->text()).remove(QLatin1Char('&'));
        return std::max(px(900), b->fontMetrics().horizontalAdvance(text) + std::max(chrome, 8));
    };
    const int exitWidth = buttonWidth(cmdexit);
    const int browserWidth = buttonWidth(cmdbrowser);
    const int exitLeft = px(inner - 50) - exitWidth;
    const int browserLeft = exitLeft - px(100) - browserWidth;
    const int helpWidth = std::min(px(W - 2200), browserLeft - px(70) - px(60));
    const int helpHeight = std::max(px(300), helpLineHeight(helpWidth));
    // The status bar's place from the window's height: a resize from inside a resize comes
    // before the status bar has moved.
    const int statusTop = height() - (statusBar()->isHidden() ? 0 : statusBar()->height());
    const int helpTop = std::min(px(H - 690) - (helpHeight - px(300)), statusTop - helpHeight - 2);
    const int panelHeight = std::min(px(H - 800), helpTop - 2 - px(60));
    m_tabPanel->setGeometry(px(60), px(60), px(W - 200), panelHeight);
    stbSelect->setGeometry(px(40), px(40), px(W - 270), panelHeight - px(80));
    Infobox->setGeometry(px(60), helpTop, helpWidth, helpHeight);
    const int buttonHeight = std::max(px(330), cmdexit->sizeHint().height());
    const int buttonTop = helpTop + helpHeight / 2 - buttonHeight / 2;
    cmdexit->setGeometry(exitLeft, buttonTop, exitWidth, buttonHeight);
    cmdbrowser->setGeometry(browserLeft, buttonTop, browserWidth, buttonHeight);

    m_layingOut = false;
}

void SamTabs::fitMinimumToFont()
{
    // Measured where the window is laid out (its status bar placed), so from a resize.
    if (m_fitting || !m_entryPage || stbSelect->height() <= 0)
        return;
    m_fitting = true;
    const QSize designed(twipsToPx(kCollectorMinWidthTwips, this), twipsToPx(kCollectorMinHeightTwips, this));
    // The tabs grow with the window one to one; the page lies in them inside the tab bar and
    // the frame. Two rounds: a wider window may give the help line fewer lines.
    QSize minimum = designed;
    for (int round = 0; round < 2; ++round) {
        const QSize page = m_entryPage->minimumSizeHint();
        const QSize chrome = stbSelect->minimumSizeHint() - page;
        const int width =
            std::max(designed.width(), this->width() - stbSelect->width() + page.width() + chrome.width());
        // The page's height at the width it has in the narrowest window (its hint wraps).
        const int pageWidth = stbSelect->width() - (this->width() - width) - chrome.width();
        const int pageHeight = std::max(page.height(), m_entryPage->heightForWidth(pageWidth));
        const int height =
            std::max(designed.height(), this->height() - stbSelect->height() + pageHeight + chrome.height());
        minimum = minimum.expandedTo(QSize(width, height));
        if (minimum == minimumSize())
            break;
        setMinimumSize(minimum);
        resize(size().expandedTo(minimum));
        layoutControls();
    }
    m_fitting = false;
}

void SamTabs::layoutListPage()
{
    auto px = [this](double twips) { return twipsToPx(twips, this); };
    const double W = pxToTwips(width(), this) + 120;
    const double H = pxToTwips(height(), this);
    // Tab 0, in the page's own coordinates: the tool bars in one row, the entry line and
    // the list below them down to where the design ends the list.
    const QPoint origin = m_listPage->mapTo(this, QPoint(0, 0));
    const int pageWidth = m_listPage->width();
    int x = 4;
    const int barHeight = std::max({tbrButtons->sizeHint().height(), Toolbar1->sizeHint().height(), px(390)});
    tbrButtons->setGeometry(x, 2, tbrButtons->sizeHint().width(), barHeight);
    x += tbrButtons->sizeHint().width() + 2;
    Toolbar1->setGeometry(x, 2, Toolbar1->sizeHint().width(), barHeight);
    x += Toolbar1->sizeHint().width() + 4;
    // The output button at the right end of the row, never over the sort buttons: where the
    // row is too narrow for all three, it goes to the right end of a second row. The
    // entry's number at the right end of the entry line.
    const int outputWidth = Toolbar2->sizeHint().width();
    const bool oneRow = x + outputWidth + 4 <= pageWidth;
    const int outputTop = oneRow ? 2 : 2 + barHeight + 2;
    Toolbar2->setGeometry(pageWidth - outputWidth - 4, outputTop, outputWidth, barHeight);
    const int barsBottom = outputTop + barHeight;
    const int lineTop = std::max(px(750) - origin.y(), barsBottom + 4);
    const int lineHeight = std::max(px(300), lblJT->sizeHint().height());
    const int numberWidth = Eintragnummer->fontMetrics().horizontalAdvance(QStringLiteral(" 000000")) + 8;
    const int lineLeft = px(65) - origin.x() + 4;
    const int lineWidth = std::min(px(W - 425), pageWidth - lineLeft - 2) - numberWidth - 2;
    lblJT->setGeometry(lineLeft, lineTop, lineWidth, lineHeight);
    SSPanel1->setGeometry(lblJT->geometry());
    Eintragnummer->setGeometry(lineLeft + lineWidth + 2, lineTop, numberWidth, lineHeight);
    const int listTop = lineTop + lineHeight + 2;
    const int listBottom = px(1050 + H - 2020) - origin.y();
    const QRect list(px(60) - origin.x() + 4, listTop, px(W - 400), std::max(px(300), listBottom - listTop));
    lvwJT->setGeometry(list.intersected(QRect(0, 0, pageWidth - 2, list.bottom() + 1)));
    m_iconView->setGeometry(lvwJT->geometry());
}

bool SamTabs::sessionEnding(bool mayAsk)
{
    // A fetch from the server is stopped (it has added nothing yet); a reading or writing
    // collection is never cut off by the session's end.
    // A publish keeps what it did in its side file at once, before the program ends.
    m_publish->stopNow();
    stopServerCall();
    if (m_files->isBusy())
        return true;
    bool cancel = false;
    if (m_model->isModified() && mayAsk) {
        const MsgResult answer = dialogs().message(
            this, QString::fromUtf8(kTitle) + QStringLiteral(" - Warnung !"),
            QStringLiteral("Das System wird beendet, obwohl Sie Ihre Änderungen noch nicht gesichert haben !\n"
                           "Wollen Sie zum Programm zurück ?"),
            MsgIcon::Critical, MsgButtons::YesNo, MsgResult::Yes, MsgResult::Yes); // Escape keeps the work
        cancel = answer == MsgResult::Yes;
    }
    SaveWindowSettings();
    // The window closes with the session without asking again.
    m_sessionEnded = !cancel;
    return cancel;
}

void SamTabs::closeEvent(QCloseEvent *event)
{
    // A publish keeps what it did in its side file at once, before the program ends.
    m_publish->stopNow();
    stopServerCall();
    if (m_files->isBusy() || m_sorter->isRunning()) {
        // A collection being read or written is finished first.
        QApplication::beep();
        event->ignore();
        return;
    }
    bool cancel = false;
    if (m_model->isModified() && !m_sessionEnded) {
        const QString title = QString::fromUtf8(kTitle) + QStringLiteral(" - Warnung !");
        const QString text = m_closeCause == CloseCause::OwnButton
                                 ? QStringLiteral(" Sie haben Ihre Änderungen in der Sammlung nicht gesichert !\n"
                                                  "Beenden abbrechen ?")
                                 : QStringLiteral(" Wenn Sie beenden, gehen alle Änderungen\n"
                                                  "der Sammlung und auch der Einstellungen verloren !\n\n"
                                                  "Beenden abbrechen ?");
        // Yes stays: Escape and the box's close button must not quit without saving.
        cancel = dialogs().message(this, title, text, MsgIcon::Exclamation, MsgButtons::YesNo, MsgResult::Yes,
                                   MsgResult::Yes) == MsgResult::Yes;
    }
    SaveWindowSettings();
    if (cancel) {
        event->ignore();
        return;
    }
    m_clockTimer->stop();
    if (m_search)
        m_search->close();
    if (m_export)
        m_export->reject();
    event->accept();
}

void SamTabs::openExport()
{
    setButtonDown(Button::Export, true);
    setStatusText(QStringLiteral(" Export der Sammlung"));
    ShowBusy();
    ExportWizard wizard(*m_model, this, m_clock);
    m_export = &wizard;
    wizard.exec();
    ShowReady();
    setButtonDown(Button::Export, false);
    setStatusText(QStringLiteral("Bereit."));
}

void SamTabs::openSearch()
{
    if (m_search) {
        // Already open: the button stays down.
        setButtonDown(Button::Search, true);
        return;
    }
    ShowBusy();
    setButtonDown(Button::Search, true);
    m_search = new SearchWindow(*m_model, this);
    connect(m_search, &SearchWindow::searchEnded, this, [this](const QList<int> &rows, int newlyDimmed) {
        // Every hit highlighted in one step and the last one scrolled into view, as the
        // search loop leaves the list; one change for the views and a screen reader.
        QAbstractItemView *list = m_view == View::Report ? static_cast<QAbstractItemView *>(lvwJT) : m_iconView;
        QItemSelection hits;
        for (int i = 0; i < rows.size();) {
            int last = i;
            while (last + 1 < rows.size() && rows.at(last + 1) == rows.at(last) + 1)
                ++last;
            hits.select(m_model->index(rows.at(i), 0), m_model->index(rows.at(last), CollectionModel::ColumnCount - 1));
            i = last + 1;
        }
        list->selectionModel()->select(hits, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        if (!rows.isEmpty())
            list->scrollTo(m_model->index(rows.constLast(), 0));
        if (newlyDimmed > 0)
            setStatusText(dimmedStatusText(newlyDimmed));
    });
    connect(m_search, &SearchWindow::closed, this, [this] {
        m_search.clear();
        setButtonDown(Button::Search, false);
    });
    m_search->show();
    ShowReady();
}

} // namespace qav
