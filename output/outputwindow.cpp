#include "outputwindow.h"

#include "outputkeys.h"
#include "widgets/keyhelp.h"

#include "calendarwindow.h"
#include "core/companions.h"
#include "core/dates.h"
#include "core/settings.h"
#include "core/sound.h"
#include "outputmodel.h"
#include "outputwindowparts.h"
#include "widgets/dialogs.h"
#include "widgets/statusindicators.h"
#include "widgets/toolbarpictures.h"
#include "widgets/twips.h"
#include "widgets/viewaccessibility.h"
#include "widgets/windowsupport.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

namespace qav {

using outputwindowparts::kToolbar1Buttons;

namespace {

// The arrow with hourglass while the window works; back to normal on every way out.
class BusyPointer {
public:
    BusyPointer() { QApplication::setOverrideCursor(Qt::BusyCursor); }
    ~BusyPointer() { restore(); }
    void restore()
    {
        if (m_active)
            QApplication::restoreOverrideCursor();
        m_active = false;
    }

private:
    bool m_active = true;
};

const QColor kDaysGreen(0, 255, 0);
const QColor kCyan(0, 255, 255); // &H00FFFF00&

QLabel *framedLabel(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setAlignment(Qt::AlignCenter);
    l->setAutoFillBackground(true);
    return l;
}

// The items of the sort menu: the column headers, the two "Dif. Tage" told apart.
QString sortCaption(Column column)
{
    switch (column) {
    case Column::Name: return QStringLiteral("&Jahrestag");
    case Column::Date: return QStringLiteral("&Datum");
    case Column::Span: return QStringLiteral("Dif. &Tage (bis zum Jahrestag)");
    case Column::Weekday: return QStringLiteral("&Wochentag");
    case Column::Age: return QStringLiteral("&Alter");
    case Column::Zodiac: return QStringLiteral("T&ierkreis");
    case Column::Remark: return QStringLiteral("&Bemerkung");
    case Column::ElapsedDays: return QStringLiteral("Dif. Tage (seit dem &Ereignis)");
    case Column::ElapsedWeeks: return QStringLiteral("Dif. Wo&chen");
    case Column::ElapsedMonths: return QStringLiteral("Dif. &Monate");
    }
    return {};
}

// The widest text the days label shows.
const QString kWidestDays = QStringLiteral("-28");

bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel: return true;
    default: return false;
    }
}

// The width a framed label needs for `text` in its own font.
int labelWidthFor(const QLabel *label, const QString &text)
{
    const int frame = 2 * label->frameWidth();
    const int margins = label->contentsMargins().left() + label->contentsMargins().right() + 2 * label->margin();
    // Centred text has no indent; the small slack keeps the first and last glyph off the frame.
    return label->fontMetrics().horizontalAdvance(text) + frame + margins + 4;
}

} // namespace

OutputWindow::OutputWindow(const Clock &clock, const QString &argument, QWidget *parent)
    : QMainWindow(parent), m_clock(clock), m_session(clock), m_argument(argument), m_installFolder(InstallFolder())
{
    setObjectName(QStringLiteral("frmAusgabe"));
    setWindowTitle(programCaption(Program::Output));
    setWindowIcon(suitePicture(QStringLiteral(":/qav/app.png")));
    buildControls();
    buildMenu();
    buildToolbars();
    installKeyHelp(this, windowTitle() + QStringLiteral(": Tasten"), QString::fromUtf8(kOutputKeys));
    // A scan lets the window's events through while it reads.
    m_session.setEventHook([] { QCoreApplication::processEvents(); });
    load();
    // The window sees F2 and F5 before its controls do.
    qApp->installEventFilter(this);
}

OutputWindow::~OutputWindow()
{
    if (m_calendar)
        delete m_calendar;
}

OutputModel *OutputWindow::model() const
{
    return m_model;
}

void OutputWindow::buildControls()
{
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralArea"));
    setCentralWidget(central);

    lblDays = framedLabel(central, "lblDays");
    lblDays->setText(QStringLiteral("0"));
    setLabelColour(lblDays, kDaysGreen);

    Slider1 = new QSlider(Qt::Vertical, central);
    Slider1->setObjectName(QStringLiteral("Slider1"));
    Slider1->setRange(-28, 28);
    Slider1->setSingleStep(1);
    Slider1->setPageStep(7);
    Slider1->setTickPosition(QSlider::TicksRight);
    Slider1->setTickInterval(7);
    // The smallest value at the top, the way the days label above it reads; the keys still
    // count the usual way: Up, Right and Page Up raise the number.
    Slider1->setInvertedAppearance(true);
    Slider1->setInvertedControls(false);
    Slider1->setAccessibleName(QStringLiteral("Vorschautage"));

    // The top row is tight: its labels use the small font of the design.
    QFont small = lblDays->font();
    small.setPointSizeF(8);
    lblDays->setFont(small);
    lblKalenderDatum = framedLabel(central, "lblKalenderDatum");
    lblKalenderDatum->setFont(small);
    setLabelColour(lblKalenderDatum, kDaysGreen);
    lblKalenderDatum->setCursor(Qt::PointingHandCursor);
    lblKalenderDatum->setToolTip(QStringLiteral("Basisdatum"));
    // The labels' names are the texts they show; what they stand for is their description.
    lblDays->setAccessibleDescription(QStringLiteral("Vorschautage"));

    lblJT = framedLabel(central, "lblJT");
    QFont bold = lblJT->font();
    bold.setBold(true);
    lblJT->setFont(bold);
    setLabelColour(lblJT, Qt::white);
    lblJT->setText(QStringLiteral("Qavimor 2.0  -  Ausgabe") + QString(10, QLatin1Char(' ')) +
                   QStringLiteral("Moment bitte..."));

    m_model = new OutputModel(this);

    lvwAusgabe = newRowReportView(central);
    lvwAusgabe->setObjectName(QStringLiteral("lvwAusgabe"));
    lvwAusgabe->setAccessibleName(QString::fromUtf8(kListName));
    lvwAusgabe->setModel(m_model);
    lvwAusgabe->setRootIsDecorated(false);
    lvwAusgabe->setItemsExpandable(false);
    lvwAusgabe->setUniformRowHeights(true);
    lvwAusgabe->setAllColumnsShowFocus(true);
    lvwAusgabe->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvwAusgabe->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvwAusgabe->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvwAusgabe->setIconSize(QSize(16, 16));
    lvwAusgabe->header()->setStretchLastSection(false);
    // Stored widths are kept as they are, however narrow.
    lvwAusgabe->header()->setMinimumSectionSize(1);
    lvwAusgabe->header()->setSectionsClickable(true);
    lvwAusgabe->header()->setSectionsMovable(false);

    m_iconView = new QListView(central);
    m_iconView->setObjectName(QStringLiteral("lvwAusgabeSymbole"));
    m_iconView->setAccessibleName(QString::fromUtf8(kListName));
    m_iconView->setModel(m_model);
    m_iconView->setModelColumn(0);
    m_iconView->setSelectionModel(lvwAusgabe->selectionModel());
    m_iconView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_iconView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_iconView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_iconView->setResizeMode(QListView::Adjust);
    m_iconView->hide();
    // A screen reader hears only the view shown, and each row by its name.
    exposeItemView(lvwAusgabe);
    exposeItemView(m_iconView);

    connect(lvwAusgabe, &QAbstractItemView::clicked, this, &OutputWindow::onRowClicked);
    connect(m_iconView, &QAbstractItemView::clicked, this, &OutputWindow::onRowClicked);
    connect(lvwAusgabe->header(), &QHeaderView::sectionClicked, this, &OutputWindow::onHeaderClicked);

    // Status bar: 1 path, 2 counters, 3 ready, 4 busy, 5 messages, 6 date, 7 time. The
    // panels sit close together in one row of their own, so their texts have the room.
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("SB1"));
    // The window's own frame resizes it: no size grip takes the room of a panel.
    bar->setSizeGripEnabled(false);
    auto *row = new QWidget(bar);
    row->setObjectName(QStringLiteral("SB1Panels"));
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 2, 0);
    rowLayout->setSpacing(2);
    m_indicators = new StatusIndicators(this);
    m_pathPanel = new PathPanel(row);
    m_panels[1] = m_pathPanel;
    for (int i : {1, 2, 5, 6, 7}) {
        QLabel *l = i == 1 ? m_pathPanel : new QLabel(row);
        l->setObjectName(QStringLiteral("panel%1").arg(i));
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        m_panels[i] = l;
    }
    m_panels[3] = m_indicators->readyPanel();
    m_panels[4] = m_indicators->busyPanel();
    // Each panel keeps the room its whole text needs, in the font it is drawn with; only
    // the path gives way (it shows its middle shortened) and takes what is left.
    for (int i : {2, 5, 6, 7})
        m_panels[i]->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    m_panels[2]->setText(QStringLiteral("-/-"));
    m_panels[6]->setAlignment(Qt::AlignCenter);
    m_panels[7]->setAlignment(Qt::AlignCenter);
    for (int i = 1; i <= 7; ++i)
        rowLayout->addWidget(m_panels[i], i == 1 ? 1 : 0);
    m_panels[4]->hide();
    bar->addWidget(row, 1);
    m_panels[6]->hide();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(6500);
    connect(Timer1, &QTimer::timeout, this, &OutputWindow::checkDate);
    m_clockTimer = new QTimer(this);
    m_clockTimer->setInterval(1000);
    connect(m_clockTimer, &QTimer::timeout, this, &OutputWindow::updateClockPanels);
}

void OutputWindow::buildMenu()
{
    auto item = [this](QMenu *menu, const char *name, const QString &caption, const QKeySequence &keys = {}) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        if (!keys.isEmpty())
            a->setShortcut(keys);
        return a;
    };
    QMenu *file = menuBar()->addMenu(QStringLiteral("&Datei"));
    QAction *std =
        item(file, "mnuStdsammlung", QStringLiteral("&Standardsammlung .."), QKeySequence(Qt::CTRL | Qt::Key_S));
    QAction *open = item(file, "mnuOpen", QStringLiteral("&andere Sammlung.."), QKeySequence(Qt::CTRL | Qt::Key_A));
    file->addSeparator();
    QAction *print = item(file, "mnuDrucken", QStringLiteral("&Drucken…"), QKeySequence(Qt::CTRL | Qt::Key_P));
    QAction *preview = item(file, "mnuDruckvorschau", QStringLiteral("Druck&vorschau…"));
    QAction *pdf = item(file, "mnuPdf", QStringLiteral("Als &PDF speichern…"));
    connect(print, &QAction::triggered, this, &OutputWindow::printList);
    connect(preview, &QAction::triggered, this, &OutputWindow::previewList);
    connect(pdf, &QAction::triggered, this, &OutputWindow::saveListAsPdf);
    file->addSeparator();
    QAction *exit = item(file, "mnuExit", QStringLiteral("&Beenden"));
    connect(std, &QAction::triggered, this, [this] { standardCollection(false); });
    connect(open, &QAction::triggered, this, [this] { openCollection(false); });
    connect(exit, &QAction::triggered, this, &QWidget::close);

    QMenu *edit = menuBar()->addMenu(QStringLiteral("&Bearbeiten"));
    QAction *copy = item(edit, "mnucopy", QStringLiteral("&Kopieren"), QKeySequence(Qt::CTRL | Qt::Key_C));
    edit->addSeparator();
    QAction *cal = item(edit, "mnuKalender", QStringLiteral("Basis&datum ändern"), QKeySequence(Qt::Key_F2));
    edit->addSeparator();
    QAction *coll = item(edit, "mnuSammler", QStringLiteral("S&ammlungen.."), QKeySequence(Qt::Key_F4));
    edit->addSeparator();
    QAction *centre = item(edit, "mnuBrowser", QStringLiteral("&Einstellungen.."), QKeySequence(Qt::CTRL | Qt::Key_F4));
    connect(copy, &QAction::triggered, this, [this] { copyMarked(false); });
    connect(cal, &QAction::triggered, this, [this] { openCalendar(true); });
    connect(coll, &QAction::triggered, this, [this] { collector(false); });
    connect(centre, &QAction::triggered, this, &OutputWindow::controlCentre);

    QMenu *viewMenu = menuBar()->addMenu(QStringLiteral("&Ansicht"));
    m_viewMenuGroup = new QActionGroup(this);
    const struct {
        const char *name;
        const char *caption;
        View view;
    } views[] = {{"mnubericht", "&Bericht", View::Report},
                 {"mnusenkr", "S&enkrecht", View::SmallIcons},
                 {"mnuflaeche", "&Fläche", View::LargeIcons},
                 {"mnuhorizon", "&Horizontal", View::List}};
    for (const auto &v : views) {
        QAction *a = item(viewMenu, v.name, QString::fromUtf8(v.caption));
        a->setCheckable(true);
        a->setChecked(v.view == View::Report);
        m_viewMenuGroup->addAction(a);
        const View target = v.view;
        connect(a, &QAction::triggered, this, [this, target] { setView(target); });
    }
    viewMenu->addSeparator();
    QAction *font = item(viewMenu, "mnuFont", QStringLiteral("&Schrift und -farbe"), QKeySequence(Qt::Key_F3));
    viewMenu->addSeparator();
    // Its own Alt letter: F belongs to "Fläche".
    QAction *colour =
        item(viewMenu, "mnucolor", QStringLiteral("Hinter&grundfarbe"), QKeySequence(Qt::CTRL | Qt::Key_F3));
    viewMenu->addSeparator();
    // The keyboard's way to the symbol button and to a click on a column header.
    QAction *symbols = item(viewMenu, "mnuSymbole", QStringLiteral("S&ymbole anzeigen (einmalig je Start)"));
    connect(symbols, &QAction::triggered, this, &OutputWindow::showSymbols);
    m_sortMenu = viewMenu->addMenu(QStringLiteral("S&ortieren nach"));
    m_sortMenu->setObjectName(QStringLiteral("mnuSortieren"));
    viewMenu->addSeparator();
    QAction *refresh = item(viewMenu, "mnuRefresh", QStringLiteral("&Refresh"), QKeySequence(Qt::Key_F5));
    connect(font, &QAction::triggered, this, [this] { chooseFont(false); });
    connect(colour, &QAction::triggered, this, &OutputWindow::chooseBackground);
    connect(refresh, &QAction::triggered, this, &OutputWindow::Rescan);
    // F2 and F5 belong to the window's own key handling (any Shift, Ctrl or Alt), so one
    // press acts once; the menu only shows them.
    for (QAction *a : {cal, refresh})
        a->setShortcutContext(Qt::WidgetShortcut);
}

void OutputWindow::buildToolbars()
{
    QWidget *central = centralWidget();
    Toolbar1 = new QToolBar(central);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setIconSize(QSize(16, 16));
    m_viewButtonGroup = new QActionGroup(this);
    // The buttons of Toolbar1 with their commands; every other position is a separator.
    enum class Kind {
        View,     // one of the group of views: pressed while its view is shown
        Push,     // pressed only while its command runs, by the command itself
        Releases, // a push button that is released on every way out of its command
        Plain,    // never shows a pressed state
    };
    struct Button {
        Tool tool;
        int picture;
        const char *tip;
        Kind kind;
        void (*run)(OutputWindow &);
    };
    static const Button buttons[] = {
        {Tool::Report, 1, "Bericht", Kind::View, [](OutputWindow &w) { w.setView(View::Report); }},
        {Tool::SmallIcons, 2, "Senkrecht", Kind::View, [](OutputWindow &w) { w.setView(View::SmallIcons); }},
        {Tool::LargeIcons, 3, "Fläche", Kind::View, [](OutputWindow &w) { w.setView(View::LargeIcons); }},
        {Tool::List, 4, "Horizontal", Kind::View, [](OutputWindow &w) { w.setView(View::List); }},
        {Tool::Font, 5, "Schrift und Schriftfarbe", Kind::Push, [](OutputWindow &w) { w.chooseFont(true); }},
        {Tool::Background, 6, "Hintergrundfarbe", Kind::Push, [](OutputWindow &w) { w.chooseBackground(); }},
        {Tool::Copy, 9, "Selektion in die Zwischenablage kopieren", Kind::Plain,
         [](OutputWindow &w) { w.copyMarked(true); }},
        {Tool::Standard, 8, "Standardsammlung zum durchsuchen wählen", Kind::Push,
         [](OutputWindow &w) { w.standardCollection(true); }},
        {Tool::Open, 7, "Sammlung frei wählen", Kind::Push, [](OutputWindow &w) { w.openCollection(true); }},
        // A running companion is only brought to the front: nothing else releases these.
        {Tool::Centre, 10, "Einstellungen.. (Zentrale)", Kind::Releases, [](OutputWindow &w) { w.controlCentre(); }},
        {Tool::Collector, 16, "Einträge bearbeiten (Sammler)", Kind::Releases,
         [](OutputWindow &w) { w.collector(true); }},
    };
    for (int position = 1; position <= kToolbar1Buttons; ++position) {
        const auto b = std::find_if(std::begin(buttons), std::end(buttons),
                                    [position](const Button &x) { return int(x.tool) == position; });
        if (b == std::end(buttons)) {
            Toolbar1->addSeparator();
            continue;
        }
        const QString tip = QString::fromUtf8(b->tip);
        QAction *a = Toolbar1->addAction(toolbarPicture(b->picture), tip);
        a->setToolTip(tip);
        a->setObjectName(QStringLiteral("Toolbar1_%1").arg(position));
        a->setCheckable(b->kind != Kind::Plain);
        m_tools[size_t(position)] = a;
        if (b->kind == Kind::View) {
            m_viewButtonGroup->addAction(a);
            a->setChecked(b->tool == Tool::Report);
        }
        const Kind kind = b->kind;
        const auto run = b->run;
        connect(a, &QAction::triggered, this, [this, a, kind, run] {
            // A click does not press a push button by itself: its command does, while it runs.
            if (kind == Kind::Push || kind == Kind::Releases)
                a->setChecked(false);
            run(*this);
            if (kind == Kind::Releases)
                a->setChecked(false);
        });
    }

    tbBild = new QToolBar(central);
    tbBild->setObjectName(QStringLiteral("tbBild"));
    tbBild->setIconSize(QSize(16, 16));
    m_symbolAction = tbBild->addAction(toolbarPicture(15), QStringLiteral("Symbole anzeigen (einmalig je Start)"));
    m_symbolAction->setObjectName(QStringLiteral("tbBild_1"));
    connect(m_symbolAction, &QAction::triggered, this, &OutputWindow::showSymbols);

    Toolbar2 = new QToolBar(central);
    Toolbar2->setObjectName(QStringLiteral("Toolbar2"));
    Toolbar2->setIconSize(QSize(16, 16));
    m_calendarAction = Toolbar2->addAction(toolbarPicture(14), QStringLiteral("Basisdatum ändern.. (Kalender)"));
    m_calendarAction->setObjectName(QStringLiteral("Toolbar2_1"));
    m_calendarAction->setCheckable(true);
    connect(m_calendarAction, &QAction::triggered, this, [this] {
        // The button shows the calendar's state; a click on a pressed button changes nothing.
        m_calendarAction->setChecked(bool(m_calendar));
        openCalendar(true);
    });
    for (QToolBar *t : {Toolbar1, tbBild, Toolbar2}) {
        t->setMovable(false);
        t->setFloatable(false);
    }
    // The symbol button's menu item is there as long as the button.
    QAction *symbolItem = menuAction(QStringLiteral("mnuSymbole"));
    connect(m_symbolAction, &QAction::enabledChanged, symbolItem, &QAction::setEnabled);

    // Tab goes round the window as it reads: the slider, the buttons of the tool bars from
    // left to right (a tool bar's buttons take no focus by themselves), then the list.
    QWidget *previous = Slider1;
    for (QToolBar *t : {Toolbar1, tbBild, Toolbar2}) {
        for (QAction *a : t->actions()) {
            QWidget *button = a->isSeparator() ? nullptr : t->widgetForAction(a);
            if (!button)
                continue;
            button->setFocusPolicy(Qt::TabFocus);
            setTabOrder(previous, button);
            previous = button;
        }
    }
    setTabOrder(previous, lvwAusgabe);
    setTabOrder(lvwAusgabe, m_iconView);
}

void OutputWindow::setLabelColour(QLabel *label, const QColor &colour)
{
    QPalette p = label->palette();
    p.setColor(QPalette::Window, Qt::black);
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

void OutputWindow::load()
{
    m_loading = true;
    const QDate today = m_clock.today();
    m_loadDate = today;
    m_loaded = OutputSettings::load(today);
    const OutputSettings &s = m_loaded;
    if (s.playSound && !s.sound0.isEmpty())
        PlayWaveAsync(s.sound0);
    lblDays->setText(QString::number(Slider1->value()));
    Qt::WindowStates state = Qt::WindowNoState;
    bool stateKnown = true;
    switch (s.startState) {
    case 0: state = Qt::WindowNoState; break;
    case 1: state = Qt::WindowMinimized; break;
    case 2: state = Qt::WindowMaximized; break;
    default: stateKnown = false;
    }
    // LoadWindowSettings: the session starts with the standard collection, the preview
    // days and the base date ("Lastcall" when looking back, else today).
    m_session.start(s.standardCollection, s.lookBack && !s.lookBackOff ? s.lastcall : today, s.previewDays, s.scan);
    m_model->setHeaders(columnHeaders(m_session.columns()), columnAccessibleHeaders(m_session.columns()));
    // One sort item per column, acting as a click on its header.
    const QList<Column> shown = columnsFor(m_session.columns());
    for (int section = 0; section < shown.size(); ++section) {
        QAction *sortBy = m_sortMenu->addAction(sortCaption(shown[section]));
        sortBy->setObjectName(QStringLiteral("mnuSortieren_%1").arg(section + 1));
        connect(sortBy, &QAction::triggered, this, [this, section] { onHeaderClicked(section); });
    }
    showCollection();
    showDays();
    showBaseDate();
    resize(twipsToPx(s.widthTwips, this), twipsToPx(s.heightTwips, this));
    const QList<Column> columns = columnsFor(m_session.columns());
    m_listBackground = colourFromNumber(s.background);
    m_listText = colourFromNumber(s.fontColour);
    for (QAbstractItemView *v :
         {static_cast<QAbstractItemView *>(lvwAusgabe), static_cast<QAbstractItemView *>(m_iconView)})
        v->setFont(s.font());
    // Widths after the font: a column that fits its contents measures them in the list's
    // font. A stored width is the user's and stays; the others fit every scan.
    m_sizedColumns.clear();
    for (int i = 0; i < columns.size(); ++i) {
        if (!s.unsizedColumns.contains(columns[i])) {
            m_sizedColumns.insert(i);
            const QScopedValueRollback<bool> fitting(m_fitting, true);
            lvwAusgabe->header()->resizeSection(i, twipsToPx(s.widthsTwips.value(columns[i], 300), this));
        }
    }
    fitColumns();
    // A width the user sets by hand is his from then on.
    connect(lvwAusgabe->header(), &QHeaderView::sectionResized, this, [this](int column) {
        if (!m_fitting)
            m_sizedColumns.insert(column);
    });
    applyListLook();
    m_symbolAction->setEnabled(!m_session.columns().symbolsShown);

    if (!stateKnown) {
        switch (s.windowState) {
        case 1: state = Qt::WindowMinimized; break;
        case 2: state = Qt::WindowMaximized; break;
        default: state = Qt::WindowNoState;
        }
    }
    setWindowState(state);
    ShowReady();

    connect(Slider1, &QSlider::valueChanged, this, &OutputWindow::onSliderValue);
    connect(Slider1, &QSlider::sliderPressed, this, [this] { m_valueAtPress = Slider1->value(); });
    connect(Slider1, &QSlider::sliderReleased, this, [this] {
        if (Slider1->value() != m_valueAtPress)
            Rescan();
    });
    m_loading = false;
    Timer1->start();
    m_clockTimer->start();
    updateClockPanels();

    if (s.lookBackOff)
        return;
    const qint64 gap = std::max<qint64>(today.daysTo(s.lastcall), -28);
    if (gap >= 0)
        return;
    setLabelColour(lblDays, kCyan);
    setMessage(QStringLiteral("Automatische Rückschau, da %1 Tage vergangen sind.").arg(-gap));
}

void OutputWindow::applyListLook()
{
    for (QAbstractItemView *v :
         {static_cast<QAbstractItemView *>(lvwAusgabe), static_cast<QAbstractItemView *>(m_iconView)}) {
        QPalette p = v->palette();
        p.setColor(QPalette::Base, m_listBackground);
        p.setColor(QPalette::Text, m_listText);
        v->setPalette(p);
    }
}

bool OutputWindow::event(QEvent *e)
{
    const bool result = QMainWindow::event(e);
    if (e->type() == QEvent::WindowActivate && !m_activated) {
        m_activated = true;
        // Runs after the activation is complete, so the boxes of the scan have a window.
        QTimer::singleShot(0, this, &OutputWindow::firstActivation);
    }
    // A desktop that gives a window started in the background no focus (Wayland, focus-
    // stealing prevention) never activates it: the scan must not wait for that forever.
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

void OutputWindow::firstActivation()
{
    m_panels[6]->show();
    fitStatusPanels();
    if (m_argument.isEmpty()) {
        if (!fileTest(m_session.collection())) {
            collectionNotFoundBox(true);
        } else {
            setMessage(QStringLiteral("durchsuche Sammlung.."));
            m_session.rescan(scanHandlers());
        }
    } else {
        // The file the argument names, as the file system lists it. An argument that
        // names no file (a folder, a mistyped name) gets the plain not-found box.
        const QFileInfo info(m_argument);
        if (!info.isFile()) {
            collectionNotFoundBox(false);
        } else {
            const int slash = reverseSearch(m_argument, QStringLiteral("/"));
            QString path = m_argument.left(slash) + info.fileName();
            ScanCollection(path);
        }
    }
    if (m_session.hasEnded())
        return;
    setMessage(QString());
    m_firstActivationRan = true;
}

bool OutputWindow::collectionNotFoundBox(bool standard)
{
    QApplication::beep();
    dialogs().message(this, QStringLiteral("QAV 2.0 - Zugriff auf Sammlung nicht möglich"),
                      (standard ? QStringLiteral("Die Standardsammlung wurde nicht gefunden.\n")
                                : QStringLiteral("Die Sammlung wurde nicht gefunden.\n")) +
                          QStringLiteral("Die Ausgabe kann nicht erfolgen, da die Sammlung nicht durchsucht werden "
                                         "kann.\n\nWählen Sie eine andere Sammlung aus !"),
                      MsgIcon::Critical, MsgButtons::Ok);
    return false;
}

void OutputWindow::layoutControls()
{
    QWidget *c = centralWidget();
    if (!c)
        return;
    auto px = [this](double twips) { return twipsToPx(twips, this); };
    const double width = pxToTwips(this->width(), this);
    const double inner = pxToTwips(c->height() + (statusBar() ? statusBar()->height() : 0), this);
    // The labels of the top row take at least the width of their text in the font in use:
    // the days label that of its widest value, the base date its own, growing to the left
    // of the calendar button.
    const int daysWidth = std::max(px(375), labelWidthFor(lblDays, kWidestDays));
    lblDays->setGeometry(std::max(0, px(45) - (daysWidth - px(375)) / 2), px(0), daysWidth,
                         std::max(px(255), lblDays->sizeHint().height()));
    Toolbar1->setGeometry(px(525), px(0), px(5055), px(390));
    tbBild->setGeometry(px(5760), px(0), px(375), px(405));
    const int dateWidth = std::max(px(930), labelWidthFor(lblKalenderDatum, lblKalenderDatum->text()));
    const int dateRight = std::max(px(7530), tbBild->geometry().right() + 2 + dateWidth);
    lblKalenderDatum->setGeometry(dateRight - dateWidth, px(75), dateWidth,
                                  std::max(px(255), lblKalenderDatum->sizeHint().height()));
    Toolbar2->setGeometry(dateRight + px(30), px(0), px(375), px(390));
    const int listTop = px(750);
    lblJT->setGeometry(px(480), px(420), px(width - 670),
                       std::clamp(lblJT->sizeHint().height(), px(255), std::max(px(255), listTop - px(420) - 2)));
    const QRect list(px(500), listTop, px(width - 670), std::max(0, px(inner - 1090)));
    lvwAusgabe->setGeometry(list);
    m_iconView->setGeometry(list);
    // The slider runs down beside the list, to the list's bottom edge.
    Slider1->setGeometry(0, px(280), px(450), std::max(0, list.bottom() - px(280)));
}

void OutputWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // A width the user gives the window is his: the status panels' room is not given back.
    if (event->size().width() != m_statusWidth)
        m_statusGrowth = 0;
    if (isMinimized())
        return;
    // At least the designed size, and the room the status panels need for their texts.
    const int minWidth = std::max(twipsToPx(8100, this), statusBar()->minimumSizeHint().width());
    const int minHeight = twipsToPx(5970, this);
    // Not every window system answers a resize from inside a resize with another resize
    // event (X11 does not when the size is already granted), so lay out right away.
    if (width() < minWidth)
        resize(minWidth, height());
    else if (height() < minHeight)
        resize(width(), minHeight);
    BusyPointer pointer;
    layoutControls();
}

bool OutputWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget *>(watched)->window() == this) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_F2) {
            openCalendar(false);
            return true;
        }
        if (key == Qt::Key_F5) {
            Rescan();
            return true;
        }
        // A tool button reached by Tab acts on Return as on Space.
        auto *button = qobject_cast<QToolButton *>(watched);
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && button &&
            (button->parentWidget() == Toolbar1 || button->parentWidget() == tbBild ||
             button->parentWidget() == Toolbar2)) {
            button->click();
            return true;
        }
    }
    // The slider stays enabled (and keeps the focus) during a scan, but does not move.
    if (watched == Slider1 && m_session.isScanning() && isInput(event->type()))
        return true;
    // Another list font: the columns that fit their contents measure them anew.
    if (watched == lvwAusgabe && event->type() == QEvent::FontChange)
        QTimer::singleShot(0, this, &OutputWindow::fitColumns);
    return QMainWindow::eventFilter(watched, event);
}

void OutputWindow::closeEvent(QCloseEvent *event)
{
    if (m_session.isScanning()) {
        // The scan finishes first; the window closes right after it.
        m_closePending = true;
        event->ignore();
        return;
    }
    if (m_calendar)
        m_calendar->reject();
    if (!m_session.hasEnded()) {
        WindowValues v;
        const QRect normal = isMinimized() || isMaximized() ? normalGeometry() : geometry();
        const QPoint at = frameGeometry().topLeft();
        v.leftTwips = pxToTwips(at.x(), this);
        v.topTwips = pxToTwips(at.y(), this);
        v.widthTwips = pxToTwips(normal.width(), this);
        v.heightTwips = pxToTwips(normal.height(), this);
        v.windowState = isMinimized() ? 1 : isMaximized() ? 2 : 0;
        v.background = colourNumber(m_listBackground);
        v.fontColour = colourNumber(m_listText);
        v.font = lvwAusgabe->font();
        // Only the widths that are the user's: the others fit the rows again next time.
        const QList<Column> columns = columnsFor(m_session.columns());
        for (int i = 0; i < columns.size(); ++i)
            if (m_sizedColumns.contains(i))
                v.widthsTwips.append({columns[i], pxToTwips(lvwAusgabe->header()->sectionSize(i), this)});
        v.today = m_clock.today();
        // The window is gone after this; the result stays for the program to report.
        noteSettingsSaved(SaveWindowSettings(v));
    }
    event->accept();
}

// ---- Commands ---------------------------------------------------------------------

void OutputWindow::chooseFont(bool fromToolbar)
{
    QAction *button = tool(Tool::Font);
    button->setChecked(true);
    if (fromToolbar)
        ShowBusy();
    QColor colour = m_listText;
    const QFont current = lvwAusgabe->font();
    if (const auto font = dialogs().font(this, current, &colour)) {
        // The dialog offers a family that is not installed as the one shown in its place;
        // taken back unchanged, the list keeps (and stores) its own family.
        const bool unchanged = font->family() == QFontInfo(current).family() &&
                               font->pointSizeF() == current.pointSizeF() && font->bold() == current.bold() &&
                               font->italic() == current.italic() && font->underline() == current.underline() &&
                               font->strikeOut() == current.strikeOut();
        if (!unchanged) {
            lvwAusgabe->setFont(*font);
            m_iconView->setFont(*font);
        }
        m_listText = colour;
        applyListLook();
    }
    button->setChecked(false);
    if (fromToolbar)
        ShowReady();
}

void OutputWindow::chooseBackground()
{
    ShowBusy();
    QAction *button = tool(Tool::Background);
    button->setChecked(true);
    if (const auto colour = dialogs().colour(this, m_listBackground)) {
        m_listBackground = *colour;
        applyListLook();
    }
    button->setChecked(false);
    ShowReady();
}

void OutputWindow::copyMarked(bool fromToolbar)
{
    // Name and date of each marked row, a tab between them and a line break after each
    // row, so that the text pastes as a table.
    QString text;
    QItemSelectionModel *selection = lvwAusgabe->selectionModel();
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (!selection->isRowSelected(row, QModelIndex()) && !selection->isSelected(m_model->index(row, 0)))
            continue;
        text += m_model->text(row, 0) + QLatin1Char('\t') + m_model->text(row, 1) + QLatin1Char('\n');
    }
    if (!text.isEmpty()) {
        QClipboard *clipboard = QGuiApplication::clipboard();
        if (fromToolbar)
            clipboard->clear();
        clipboard->setText(text);
        setMessage(QStringLiteral("markierte in Zwischenablage kopiert"));
    } else {
        setMessage(QStringLiteral("es waren keine Jahrestage zum kopieren markiert"));
    }
    ShowReady();
}

void OutputWindow::standardCollection(bool fromToolbar)
{
    // Panel 1, the list and the counters show one collection: no other while a scan runs.
    if (refusedDuringScan())
        return;
    QAction *button = tool(Tool::Standard);
    QAction *item = menuAction(QStringLiteral("mnuStdsammlung"));
    button->setChecked(true);
    button->setEnabled(false);
    ShowBusy();
    if (!fromToolbar)
        item->setEnabled(false);
    QString path = readText(setting::output::Standardsammlung);
    if (!fileTest(path)) {
        QApplication::beep();
        dialogs().message(this, QStringLiteral("QAV 2.0 - Zugriff auf Sammlung nicht möglich"),
                          QStringLiteral("Die Standardsammlung wurde nicht gefunden.\n"
                                         "Bitte wählen Sie in der Zentrale eine Standardsammlung aus !\n\n"
                                         "Wählen Sie eine andere Sammlung aus !"),
                          MsgIcon::Critical, MsgButtons::Ok);
        ShowReady();
        item->setEnabled(false);
        // Button and menu item stay pressed and disabled until a scan yields rows.
        return;
    }
    setMessage(QStringLiteral(" Standardsammlung wird durchsucht.."));
    ScanCollection(path); // the collection in use when it could be read
    if (m_session.hasEnded())
        return;
    button->setChecked(false);
    if (!fromToolbar)
        item->setEnabled(true);
    ShowReady();
    button->setEnabled(true);
    setMessage(QStringLiteral("Bereit."));
}

void OutputWindow::openCollection(bool fromToolbar)
{
    if (refusedDuringScan())
        return;
    QAction *button = tool(Tool::Open);
    button->setChecked(true);
    button->setEnabled(false);
    ShowBusy();
    setMessage(QStringLiteral(" durchsuchen einer Sammlung"));
    FileDialogOptions o;
    o.title = QStringLiteral("Sammlung durchsuchen..");
    o.filters = {{QStringLiteral("QAV-Sammlung (*.qav)"), QStringLiteral("*.QAV")},
                 {fromToolbar ? QStringLiteral("QAV-Sicherheitskopien (*.qvb)")
                              : QStringLiteral("QAV-Sicherheitskopien (*.QVB)"),
                  QStringLiteral("*.QVB")}};
    o.filterIndex = 0;
    o.fileMustExist = true;
    o.pathMustExist = true;
    const std::optional<QString> chosenName = dialogs().openFile(this, o);
    if (!chosenName) {
        ShowReady();
        setMessage(QStringLiteral("Bereit."));
        button->setEnabled(true);
        button->setChecked(false);
        return;
    }
    QString chosen = *chosenName;
    setMessage(QStringLiteral(" Sammlung wird durchsucht.."));
    // The collection in use when it could be read; none after a file of a foreign type.
    ScanCollection(chosen);
    if (m_session.hasEnded())
        return;
    button->setChecked(false);
    ShowReady();
    button->setEnabled(true);
    setMessage(QStringLiteral("Bereit."));
}

void OutputWindow::releaseCalendarButton()
{
    m_calendarAction->setChecked(false);
    if (m_calendar && !m_calendar->placeSaved())
        noteSettingsSaved(false);
}

void OutputWindow::openCalendar(bool wait)
{
    if (m_calendar || m_calendarAction->isChecked() || refusedDuringScan())
        return;
    m_calendarAction->setChecked(true);
    const QDate before = m_session.baseDate();
    auto *calendar = new CalendarWindow(before, m_clock, this);
    m_calendar = calendar;
    calendar->setOkHandler([this](const QDate &date) { return takeCalendarDate(date); });
    if (wait) {
        connect(calendar, &CalendarWindow::closed, this, &OutputWindow::releaseCalendarButton);
        const bool accepted = calendar->exec() == QDialog::Accepted;
        delete calendar;
        calendarClosed(before, accepted);
        return;
    }
    // F2 does not hold the window; the list follows once the calendar has gone.
    calendar->setAttribute(Qt::WA_DeleteOnClose);
    connect(calendar, &CalendarWindow::closed, this, [this, calendar, before] {
        releaseCalendarButton();
        const bool accepted = calendar->result() == QDialog::Accepted;
        QTimer::singleShot(0, this, [this, before, accepted] { calendarClosed(before, accepted); });
    });
    calendar->show();
}

bool OutputWindow::takeCalendarDate(const QDate &date)
{
    // A scan that runs keeps its base date; the calendar stays open for another OK.
    if (refusedDuringScan() || !m_session.setBaseDate(date))
        return false;
    showBaseDate();
    ShowBusy();
    const bool reachable = collectionReachable(this, m_session.collection());
    ShowReady();
    return reachable;
}

void OutputWindow::calendarClosed(const QDate &before, bool accepted)
{
    if (m_session.baseDate() == before)
        return;
    // An OK that found the collection missing has shown its box; closing the calendar
    // does not show it again. The list follows the new base date once the file is back.
    if (!accepted && !fileTest(m_session.collection()))
        return;
    Rescan();
}

void OutputWindow::showSymbols()
{
    if (refusedDuringScan() || !m_session.showSymbols())
        return;
    m_symbolAction->setEnabled(false);
    Rescan();
}

bool OutputWindow::findCompanion(Program program)
{
    if (companionInstalled(program, m_installFolder))
        return true;
    QApplication::beep();
    showNotFound(this, program);
    return false;
}

void OutputWindow::startFromInstallFolder(Program program, const QString &argument)
{
    // The companion runs in the install folder; the output's own current folder stays, so a
    // relative collection path keeps its meaning.
    startCompanion(program, argument, m_installFolder, m_installFolder);
}

void OutputWindow::controlCentre()
{
    ShowBusy();
    if (ActivateWindow(programCaption(Program::Centre), true)) {
        ShowReady();
        return;
    }
    QAction *button = tool(Tool::Centre);
    button->setChecked(true);
    if (findCompanion(Program::Centre))
        startFromInstallFolder(Program::Centre);
    ShowReady();
    button->setChecked(false);
}

void OutputWindow::collector(bool fromToolbar)
{
    if (fromToolbar)
        ShowBusy();
    if (ActivateWindow(programCaption(Program::Collector), true)) {
        ShowReady();
        return;
    }
    QAction *button = tool(Tool::Collector);
    button->setChecked(true);
    if (!findCompanion(Program::Collector)) {
        ShowReady();
        button->setChecked(false);
        return;
    }
    if (!fromToolbar) {
        startFromInstallFolder(Program::Collector);
    } else {
        const MsgResult answer =
            dialogs().message(this, QStringLiteral("QAV20-Ausgabe: Sammler aufrufen"),
                              QStringLiteral("Wollen Sie die hier aktive Sammlung im Sammler bearbeiten ?"),
                              MsgIcon::Question, MsgButtons::YesNo);
        if (answer == MsgResult::Yes) {
            // The collection path as one whole argument; a relative one is made absolute,
            // since the collector runs in the install folder.
            const QString path = m_session.collection();
            startFromInstallFolder(Program::Collector, path.isEmpty() ? path : QFileInfo(path).absoluteFilePath());
        } else {
            startFromInstallFolder(Program::Collector);
        }
    }
    button->setChecked(false);
    ShowReady();
}

} // namespace qav
