#include "outputwindow.h"

#include "calendarwindow.h"
#include "core/companions.h"
#include "core/dates.h"
#include "core/settings.h"
#include "core/sound.h"
#include "outputmodel.h"
#include "toolbarpictures.h"
#include "widgets/dialogs.h"
#include "widgets/statusindicators.h"
#include "widgets/twips.h"
#include "widgets/windowsupport.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenuBar>
#include <QScopeGuard>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

namespace qav {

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

QColor sliderColour(int v)
{
    if (v < 0)
        return QColor(255, qBound(0, 232 - 2 * -v, 255), qBound(0, 60 + v, 255));
    if (v == 0)
        return QColor(Qt::white);
    return QColor(0, qBound(0, 255 - 2 * v, 255), 0);
}

QLabel *framedLabel(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setAlignment(Qt::AlignCenter);
    l->setAutoFillBackground(true);
    return l;
}

constexpr int kToolbar1Buttons = 16;
// Positions of the separators in the main toolbar.
bool isSeparatorPosition(int position)
{
    return position == 5 || position == 8 || position == 10 || position == 13 || position == 15;
}

} // namespace

OutputWindow::OutputWindow(const Clock &clock, const QString &argument, QWidget *parent)
    : QMainWindow(parent), m_clock(clock), m_argument(argument), m_installFolder(InstallFolder())
{
    setObjectName(QStringLiteral("frmAusgabe"));
    setWindowTitle(programCaption(Program::Output));
    setWindowIcon(QIcon(QStringLiteral(":/qav/app.png")));
    buildControls();
    buildMenu();
    buildToolbars();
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
    // The smallest value at the top, the way the days label above it reads.
    Slider1->setInvertedAppearance(true);
    Slider1->setInvertedControls(true);

    // The top row is tight: its labels use the small font of the design.
    QFont small = lblDays->font();
    small.setPointSizeF(8);
    lblDays->setFont(small);
    lblKalenderDatum = framedLabel(central, "lblKalenderDatum");
    lblKalenderDatum->setFont(small);
    setLabelColour(lblKalenderDatum, kDaysGreen);
    lblKalenderDatum->setCursor(Qt::PointingHandCursor);
    lblKalenderDatum->setToolTip(QStringLiteral("Basisdatum"));

    lblJT = framedLabel(central, "lblJT");
    QFont bold = lblJT->font();
    bold.setBold(true);
    lblJT->setFont(bold);
    setLabelColour(lblJT, Qt::white);
    lblJT->setText(QStringLiteral("Qavimor 2.0  -  Ausgabe") + QString(10, QLatin1Char(' ')) +
                   QStringLiteral("Moment bitte..."));

    m_model = new OutputModel(this);

    lvwAusgabe = new QTreeView(central);
    lvwAusgabe->setObjectName(QStringLiteral("lvwAusgabe"));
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
    m_iconView->setModel(m_model);
    m_iconView->setModelColumn(0);
    m_iconView->setSelectionModel(lvwAusgabe->selectionModel());
    m_iconView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_iconView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_iconView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_iconView->setResizeMode(QListView::Adjust);
    m_iconView->hide();

    connect(lvwAusgabe, &QAbstractItemView::clicked, this, &OutputWindow::onRowClicked);
    connect(m_iconView, &QAbstractItemView::clicked, this, &OutputWindow::onRowClicked);
    connect(lvwAusgabe->header(), &QHeaderView::sectionClicked, this, &OutputWindow::onHeaderClicked);

    // Status bar: 1 path, 2 counters, 3 ready, 4 busy, 5 messages, 6 date, 7 time.
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("SB1"));
    m_indicators = new StatusIndicators(this);
    for (int i : {1, 2, 5, 6, 7}) {
        auto *l = new QLabel(bar);
        l->setObjectName(QStringLiteral("panel%1").arg(i));
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        m_panels[i] = l;
    }
    m_panels[3] = m_indicators->readyPanel();
    m_panels[4] = m_indicators->busyPanel();
    m_panels[2]->setText(QStringLiteral("-/-"));
    m_panels[2]->setMinimumWidth(60);
    m_panels[6]->setAlignment(Qt::AlignCenter);
    m_panels[7]->setAlignment(Qt::AlignCenter);
    bar->addWidget(m_panels[1], 3);
    bar->addWidget(m_panels[2]);
    m_indicators->addTo(bar);
    bar->addWidget(m_panels[5], 2);
    bar->addWidget(m_panels[6]);
    bar->addWidget(m_panels[7]);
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
    connect(cal, &QAction::triggered, this, &OutputWindow::openCalendar);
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
    QAction *colour =
        item(viewMenu, "mnucolor", QStringLiteral("Hintergrund&farbe"), QKeySequence(Qt::CTRL | Qt::Key_F3));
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
    const struct {
        int picture;
        const char *tip;
    } buttons[kToolbar1Buttons + 1] = {{0, ""},
                                       {1, "Bericht"},
                                       {2, "Senkrecht"},
                                       {3, "Fläche"},
                                       {4, "Horizontal"},
                                       {0, ""},
                                       {5, "Schrift und Schriftfarbe"},
                                       {6, "Hintergrundfarbe"},
                                       {0, ""},
                                       {9, "Selektion in die Zwischenablage kopieren"},
                                       {0, ""},
                                       {8, "Standardsammlung zum durchsuchen wählen"},
                                       {7, "Sammlung frei wählen"},
                                       {0, ""},
                                       {10, "Einstellungen.. (Zentrale)"},
                                       {0, ""},
                                       {16, "Einträge bearbeiten (Sammler)"}};
    for (int i = 1; i <= kToolbar1Buttons; ++i) {
        if (isSeparatorPosition(i)) {
            m_toolbarActions << Toolbar1->addSeparator();
            continue;
        }
        QAction *a = Toolbar1->addAction(toolbarPicture(buttons[i].picture), QString::fromUtf8(buttons[i].tip));
        a->setToolTip(QString::fromUtf8(buttons[i].tip));
        a->setObjectName(QStringLiteral("Toolbar1_%1").arg(i));
        a->setCheckable(true); // every button shows its pressed state
        m_toolbarActions << a;
    }
    const View views[] = {View::Report, View::SmallIcons, View::LargeIcons, View::List};
    for (int i = 1; i <= 4; ++i) {
        QAction *a = m_toolbarActions[i - 1];
        m_viewButtonGroup->addAction(a);
        a->setChecked(i == 1);
        const View target = views[i - 1];
        connect(a, &QAction::triggered, this, [this, target] { setView(target); });
    }
    connect(m_toolbarActions[5], &QAction::triggered, this, [this] { chooseFont(true); });
    connect(m_toolbarActions[6], &QAction::triggered, this, &OutputWindow::chooseBackground);
    connect(m_toolbarActions[8], &QAction::triggered, this, [this] { copyMarked(true); });
    m_toolbarActions[8]->setCheckable(false);
    connect(m_toolbarActions[10], &QAction::triggered, this, [this] { standardCollection(true); });
    connect(m_toolbarActions[11], &QAction::triggered, this, [this] { openCollection(true); });
    connect(m_toolbarActions[13], &QAction::triggered, this, &OutputWindow::controlCentre);
    connect(m_toolbarActions[15], &QAction::triggered, this, [this] { collector(true); });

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
        if (m_calendar) {
            m_calendarAction->setChecked(true);
            return;
        }
        m_calendarAction->setChecked(false);
        openCalendar();
    });
    for (QToolBar *t : {Toolbar1, tbBild, Toolbar2}) {
        t->setMovable(false);
        t->setFloatable(false);
    }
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
    m_panels[1]->setText(s.standardCollection);
    m_settings = s.scan;
    m_model->setHeaders(columnHeaders(m_settings));

    // LoadWindowSettings
    Slider1->setValue(s.previewDays);
    lblDays->setText(QString::number(s.previewDays));
    setBaseDate(s.lookBack ? s.lastcall : today);
    resize(twipsToPx(s.widthTwips, this), twipsToPx(s.heightTwips, this));
    const QList<Column> columns = columnsFor(m_settings);
    m_listBackground = colourFromNumber(s.background);
    m_listText = colourFromNumber(s.fontColour);
    for (QAbstractItemView *v :
         {static_cast<QAbstractItemView *>(lvwAusgabe), static_cast<QAbstractItemView *>(m_iconView)})
        v->setFont(s.font());
    // Widths after the font: a column that fits its header measures it in the list's font.
    m_fitColumns.clear();
    for (int i = 0; i < columns.size(); ++i) {
        if (s.unsizedColumns.contains(columns[i])) {
            lvwAusgabe->header()->resizeSection(i, lvwAusgabe->header()->sectionSizeHint(i));
            m_fitColumns.append(i);
        } else {
            lvwAusgabe->header()->resizeSection(i, twipsToPx(s.widthsTwips.value(columns[i], 300), this));
        }
    }
    applyListLook();
    m_symbolAction->setEnabled(!m_settings.symbolsShown);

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

    if (s.lookBackOff) {
        setBaseDate(today);
        return;
    }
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
    return result;
}

void OutputWindow::firstActivation()
{
    m_panels[6]->show();
    if (m_argument.isEmpty()) {
        if (!fileTest(panelText(1))) {
            collectionNotFoundBox(true);
        } else {
            setMessage(QStringLiteral("durchsuche Sammlung.."));
            QString path = panelText(1);
            ScanCollection(path);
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
            if (m_ended)
                return;
            m_panels[1]->setText(path);
        }
    }
    if (m_ended)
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

QLabel *OutputWindow::panel(int number) const
{
    return number >= 1 && number <= 7 ? m_panels[number] : nullptr;
}

QString OutputWindow::panelText(int number) const
{
    const QLabel *l = panel(number);
    return l ? l->text() : QString();
}

QToolButton *OutputWindow::buttonFor(QAction *action) const
{
    for (QToolBar *t : {Toolbar1, tbBild, Toolbar2})
        if (auto *b = qobject_cast<QToolButton *>(t->widgetForAction(action)))
            return b;
    return nullptr;
}

QToolButton *OutputWindow::toolbarButton(int number) const
{
    if (number < 1 || number > m_toolbarActions.size() || isSeparatorPosition(number))
        return nullptr;
    return buttonFor(m_toolbarActions[number - 1]);
}

QToolButton *OutputWindow::calendarButton() const
{
    return buttonFor(m_calendarAction);
}

QToolButton *OutputWindow::symbolButton() const
{
    return buttonFor(m_symbolAction);
}

QAction *OutputWindow::menuAction(const QString &objectName) const
{
    return menuBar()->findChild<QAction *>(objectName);
}

bool OutputWindow::isBusy() const
{
    return m_indicators->isBusy();
}

void OutputWindow::ShowBusy()
{
    m_indicators->ShowBusy();
}

void OutputWindow::ShowReady()
{
    m_indicators->ShowReady();
}

void OutputWindow::setMessage(const QString &text)
{
    m_panels[5]->setText(text);
}

QDate OutputWindow::baseDate() const
{
    return parseSettingDate(lblKalenderDatum->text());
}

void OutputWindow::setBaseDate(const QDate &date)
{
    lblKalenderDatum->setText(settingDateText(date));
}

void OutputWindow::updateClockPanels()
{
    const QDateTime now = m_clock.now();
    m_panels[6]->setText(settingDateText(now.date()));
    m_panels[7]->setText(now.time().toString(QStringLiteral("HH:mm")));
}

void OutputWindow::onSliderValue(int value)
{
    lblDays->setText(QString::number(value));
    if (m_loading)
        return;
    setLabelColour(lblDays, sliderColour(value));
    // While the user drags, the scan waits for the release.
    if (!Slider1->isSliderDown())
        Rescan();
}

void OutputWindow::Rescan()
{
    if (!Slider1->isEnabled())
        return;
    Slider1->setEnabled(false);
    ShowBusy();
    QString path = panelText(1);
    ScanCollection(path);
    if (m_ended)
        return;
    ShowReady();
    Slider1->setEnabled(true);
}

void OutputWindow::showNotice(const ScanNotice &n)
{
    if (n.beep)
        QApplication::beep();
    dialogs().message(this, n.title, n.text, n.icon, MsgButtons::Ok);
}

void OutputWindow::setCopyEnabled(bool enabled)
{
    QAction *copy = menuAction(QStringLiteral("mnucopy"));
    m_toolbarActions[8]->setEnabled(enabled);
    copy->setEnabled(enabled);
    if (enabled) {
        // A standard-collection button left pressed by a missing collection comes back.
        m_toolbarActions[10]->setEnabled(true);
        m_toolbarActions[10]->setChecked(false);
        menuAction(QStringLiteral("mnuStdsammlung"))->setEnabled(true);
    }
}

void OutputWindow::ScanCollection(QString &path)
{
    using O = ScanResult::Outcome;
    if (path.isEmpty() || m_scanning || m_ended)
        return;
    const qav::ScanCollection scanner(m_clock);
    const O first = scanner.check(path);
    if (first == O::NotFound || first == O::Version1) {
        ScanResult r;
        r.outcome = first;
        for (const ScanNotice &n : scanNotices(r))
            showNotice(n);
        return;
    }
    m_scanning = true;
    // The slider stays still while events are let through during the scan.
    const bool sliderEnabled = Slider1->isEnabled();
    Slider1->setEnabled(false);
    auto endScan = qScopeGuard([&] {
        Slider1->setEnabled(sliderEnabled);
        m_scanning = false;
    });
    ShowBusy();
    BusyPointer pointer;
    m_model->removeAllRows();
    ScanSettings settings = m_settings;
    settings.dateFormat = readDateFormat();
    const int days = Slider1->value();
    const ScanResult result = scanner.run(path, baseDate(), days, settings, [] { QCoreApplication::processEvents(); });

    if (result.outcome == O::ForeignType) {
        for (const ScanNotice &n : scanNotices(result))
            showNotice(n);
        path.clear();
        pointer.restore();
        ShowReady();
        endScan.dismiss();
        Slider1->setEnabled(sliderEnabled);
        m_scanning = false;
        Q_EMIT scanFinished();
        return;
    }
    if (result.outcome == O::Failed) {
        pointer.restore();
        for (const ScanNotice &n : scanNotices(result))
            showNotice(n);
        ShowReady();
        // The program ends here, without saving anything.
        m_ended = true;
        endScan.dismiss();
        m_scanning = false;
        Timer1->stop();
        Q_EMIT scanFinished();
        Q_EMIT fatalError();
        return;
    }

    m_model->replaceRows(result.rows);
    if (result.shown > 0) {
        // Columns without a stored width fit the first rows they get.
        for (int column : std::as_const(m_fitColumns))
            lvwAusgabe->resizeColumnToContents(column);
        m_fitColumns.clear();
    }
    for (const ScanNotice &n : scanNotices(result))
        showNotice(n);
    pointer.restore();
    WriteSetting(QLatin1String(section::Ausgabe), QLatin1String(key::Lastcall), settingDateText(m_clock.today()));

    if (result.shown > 0) {
        m_panels[2]->setText(countersText(result.shown, result.read));
        m_sortColumn = 2;
        m_model->sort(m_sortColumn, m_sortOrder);
    } else {
        m_panels[2]->setText(countersText(0, result.read));
    }
    setLabelColour(lblJT, summaryColour(result.shown, days));
    lblJT->setText(summaryCaption(result.shown, days));
    ShowReady();
    setCopyEnabled(m_model->rowCount() > 0);
    endScan.dismiss();
    Slider1->setEnabled(sliderEnabled);
    m_scanning = false;
    Q_EMIT scanFinished();
    if (m_closePending)
        QTimer::singleShot(0, this, &QWidget::close);
}

void OutputWindow::onRowClicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const int row = index.row();
    auto cell = [&](int column) { return m_model->text(row, column); };
    const QString date = cell(1);
    // The columns by position, whichever are switched on: with the standard set the
    // fifth holds the age ("Jahre" + "stage" reads "Jahrestage"), the sixth the sign.
    if (date.endsWith(QLatin1String(kUnknownYearShown))) {
        lblJT->setText(cell(0) + QStringLiteral("  ~  *") + date + QStringLiteral("  ~  ") + cell(5));
    } else {
        setLabelColour(lblJT, lblDays->palette().color(QPalette::WindowText));
        lblJT->setText(cell(0) + QStringLiteral("  ~  *") + date + QStringLiteral("  ~  ") + cell(4) +
                       QStringLiteral("stage") + QStringLiteral("  ~  ") + cell(5));
    }
}

void OutputWindow::onHeaderClicked(int section)
{
    m_sortColumn = section;
    m_sortOrder = m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    m_model->sort(m_sortColumn, m_sortOrder);
}

void OutputWindow::setView(View view)
{
    m_view = view;
    const int index = int(view);
    m_viewMenuGroup->actions().at(index)->setChecked(true);
    m_toolbarActions[index]->setChecked(true);
    if (view == View::Report) {
        m_iconView->hide();
        lvwAusgabe->show();
        return;
    }
    switch (view) {
    case View::SmallIcons:
        m_iconView->setViewMode(QListView::ListMode);
        m_iconView->setFlow(QListView::TopToBottom);
        m_iconView->setWrapping(false);
        m_iconView->setIconSize(QSize(16, 16));
        m_iconView->setGridSize(QSize());
        m_iconView->setWordWrap(false);
        break;
    case View::LargeIcons:
        m_iconView->setViewMode(QListView::IconMode);
        m_iconView->setFlow(QListView::LeftToRight);
        m_iconView->setWrapping(true);
        m_iconView->setIconSize(QSize(32, 32));
        m_iconView->setGridSize(QSize(120, 78));
        m_iconView->setWordWrap(true);
        m_iconView->setMovement(QListView::Static);
        break;
    case View::List:
        m_iconView->setViewMode(QListView::ListMode);
        m_iconView->setFlow(QListView::TopToBottom);
        m_iconView->setWrapping(true);
        m_iconView->setIconSize(QSize(16, 16));
        m_iconView->setGridSize(QSize());
        m_iconView->setWordWrap(false);
        break;
    case View::Report: break;
    }
    m_iconView->setResizeMode(QListView::Adjust);
    lvwAusgabe->hide();
    m_iconView->show();
}

void OutputWindow::checkDate()
{
    updateClockPanels();
    const QDate today = m_clock.today();
    if (today == m_loadDate)
        return;
    QApplication::beep();
    bringToFront(this, true);
    showNormal();
    setBaseDate(today);
    Rescan();
    m_loadDate = today;
}

void OutputWindow::layoutControls()
{
    QWidget *c = centralWidget();
    if (!c)
        return;
    auto px = [this](double twips) { return twipsToPx(twips, this); };
    const double width = pxToTwips(this->width(), this);
    const double inner = pxToTwips(c->height() + (statusBar() ? statusBar()->height() : 0), this);
    lblDays->setGeometry(px(45), px(0), px(375), px(255));
    Toolbar1->setGeometry(px(525), px(0), px(5055), px(390));
    tbBild->setGeometry(px(5760), px(0), px(375), px(405));
    lblKalenderDatum->setGeometry(px(6600), px(75), px(930), px(255));
    Toolbar2->setGeometry(px(7560), px(0), px(375), px(390));
    lblJT->setGeometry(px(480), px(420), px(width - 670), px(255));
    const QRect list(px(500), px(750), px(width - 670), std::max(0, px(inner - 1090)));
    lvwAusgabe->setGeometry(list);
    m_iconView->setGeometry(list);
    // The slider runs down beside the list, to the list's bottom edge.
    Slider1->setGeometry(0, px(280), px(450), std::max(0, list.bottom() - px(280)));
}

void OutputWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    if (isMinimized())
        return;
    const int minWidth = twipsToPx(8100, this);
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
            openCalendarNoWait();
            return true;
        }
        if (key == Qt::Key_F5) {
            Rescan();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void OutputWindow::closeEvent(QCloseEvent *event)
{
    if (m_scanning) {
        // The scan finishes first; the window closes right after it.
        m_closePending = true;
        event->ignore();
        return;
    }
    if (m_calendar)
        m_calendar->reject();
    if (!m_ended) {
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
        const QList<Column> columns = columnsFor(m_settings);
        for (int i = 0; i < columns.size(); ++i)
            v.widthsTwips.append({columns[i], pxToTwips(lvwAusgabe->header()->sectionSize(i), this)});
        v.today = m_clock.today();
        SaveWindowSettings(v);
    }
    event->accept();
}

// ---- Commands ---------------------------------------------------------------------

void OutputWindow::chooseFont(bool fromToolbar)
{
    QAction *button = m_toolbarActions[5];
    button->setChecked(true);
    if (fromToolbar)
        ShowBusy();
    QColor colour = m_listText;
    if (const auto font = dialogs().font(this, lvwAusgabe->font(), &colour)) {
        lvwAusgabe->setFont(*font);
        m_iconView->setFont(*font);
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
    QAction *button = m_toolbarActions[6];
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
    QAction *button = m_toolbarActions[10];
    QAction *item = menuAction(QStringLiteral("mnuStdsammlung"));
    button->setChecked(true);
    button->setEnabled(false);
    ShowBusy();
    if (!fromToolbar)
        item->setEnabled(false);
    QString path = ReadSetting(QLatin1String(section::Browser), QLatin1String(key::Standardsammlung),
                               QStringLiteral("Jahrestage.qav"));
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
    ScanCollection(path);
    if (m_ended)
        return;
    m_panels[1]->setText(path);
    button->setChecked(false);
    if (!fromToolbar)
        item->setEnabled(true);
    ShowReady();
    button->setEnabled(true);
    setMessage(QStringLiteral("Bereit."));
}

void OutputWindow::openCollection(bool fromToolbar)
{
    QAction *button = m_toolbarActions[11];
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
    ScanCollection(chosen);
    if (m_ended)
        return;
    if (!chosenName->isEmpty())
        m_panels[1]->setText(chosen); // empty after a file of a foreign type
    button->setChecked(false);
    ShowReady();
    button->setEnabled(true);
    setMessage(QStringLiteral("Bereit."));
}

void OutputWindow::releaseCalendarButton()
{
    m_calendarAction->setChecked(false);
}

void OutputWindow::openCalendar()
{
    if (m_calendar || m_calendarAction->isChecked())
        return;
    m_calendarAction->setChecked(true);
    const QString before = lblKalenderDatum->text();
    auto *calendar = new CalendarWindow(baseDate(), m_clock, this);
    m_calendar = calendar;
    calendar->setOkHandler([this](const QDate &date) {
        setBaseDate(date);
        Slider1->setEnabled(false);
        ShowBusy();
        const bool reachable = collectionReachable(this, panelText(1));
        ShowReady();
        Slider1->setEnabled(true);
        return reachable;
    });
    connect(calendar, &CalendarWindow::closed, this, &OutputWindow::releaseCalendarButton);
    calendar->exec();
    delete calendar;
    if (lblKalenderDatum->text() != before) {
        QString path = panelText(1);
        ScanCollection(path);
    }
}

void OutputWindow::openCalendarNoWait()
{
    if (m_calendar || m_calendarAction->isChecked())
        return;
    m_calendarAction->setChecked(true);
    const QString before = lblKalenderDatum->text();
    auto *calendar = new CalendarWindow(baseDate(), m_clock, this);
    m_calendar = calendar;
    calendar->setAttribute(Qt::WA_DeleteOnClose);
    calendar->setOkHandler([this](const QDate &date) {
        setBaseDate(date);
        Slider1->setEnabled(false);
        ShowBusy();
        const bool reachable = collectionReachable(this, panelText(1));
        ShowReady();
        Slider1->setEnabled(true);
        return reachable;
    });
    connect(calendar, &CalendarWindow::closed, this, [this, before] {
        releaseCalendarButton();
        // The list follows the base date it is shown with.
        if (lblKalenderDatum->text() != before)
            QTimer::singleShot(0, this, &OutputWindow::Rescan);
    });
    calendar->show();
}

void OutputWindow::showSymbols()
{
    m_symbolAction->setEnabled(false);
    m_settings.symbolsShown = true;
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
    QAction *button = m_toolbarActions[13];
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
    QAction *button = m_toolbarActions[15];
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
            const QString path = panelText(1);
            startFromInstallFolder(Program::Collector, path.isEmpty() ? path : QFileInfo(path).absoluteFilePath());
        } else {
            startFromInstallFolder(Program::Collector);
        }
    }
    button->setChecked(false);
    ShowReady();
}

} // namespace qav
