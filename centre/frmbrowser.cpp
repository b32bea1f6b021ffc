#include "frmbrowser.h"

#include "core/companions.h"
#include "core/dates.h"
#include "core/settings.h"
#include "core/sound.h"
#include "frmbrowserparts.h"
#include "numberrules.h"
#include "widgets/dialogs.h"
#include "widgets/keyhelp.h"
#include "widgets/statusindicators.h"
#include "widgets/toolbarpictures.h"
#include "widgets/twips.h"
#include "widgets/windowsupport.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace qav {

using browserparts::designFont;

namespace {

void setCheck(QCheckBox *box, int value)
{
    if (value == Greyed) {
        box->setTristate(true);
        box->setCheckState(Qt::PartiallyChecked);
        return;
    }
    box->setTristate(false);
    box->setCheckState(value == Checked ? Qt::Checked : Qt::Unchecked);
}

int checkOf(const QCheckBox *box)
{
    switch (box->checkState()) {
    case Qt::Checked: return Checked;
    case Qt::PartiallyChecked: return Greyed;
    default: return Unchecked;
    }
}

} // namespace

frmBrowser::frmBrowser(const Clock &clock, const QString &installFolder, QWidget *parent)
    : QMainWindow(parent), m_clock(clock), m_commands(*this, installFolder),
      m_play([](const QString &file) { PlayWaveAsync(file); })
{
    setObjectName(QStringLiteral("frmBrowser"));
    setWindowTitle(programCaption(Program::Centre));
    setWindowIcon(suitePicture(QStringLiteral(":/qav/app.png")));
    // A fixed frame: no maximise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFont(designFont(8.25));

    m_slots = new SoundSlots(*this, this);
    m_slots->setPlayer([this](const QString &file) { m_play(file); });
    connect(m_slots, &SoundSlots::changed, this, &frmBrowser::showSlot);
    m_server = new ServerAccountSetup(*this, m_keychain, this);
    connect(m_server, &ServerAccountSetup::changed, this, &frmBrowser::showServer);

    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("background"));
    central->setMouseTracking(true);
    central->installEventFilter(this);
    setCentralWidget(central);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(6, 6, 6, 4);
    layout->setSpacing(5);

    stbSelect = new QTabWidget(central);
    stbSelect->setObjectName(QStringLiteral("stbSelect"));
    stbSelect->setMinimumSize(twipsToPx(7665, this), twipsToPx(4110, this));
    const QStringList captions = {QStringLiteral("Ablauf"),        QStringLiteral("Ausgabe"),
                                  QStringLiteral("Kontrolle"),     QStringLiteral("Klang"),
                                  QStringLiteral("Einstellungen"), QStringLiteral("Informationen"),
                                  QStringLiteral("Server")};
    for (const QString &caption : captions) {
        auto *page = new QWidget(stbSelect);
        page->setObjectName(QStringLiteral("tab") + caption);
        stbSelect->addTab(page, caption);
    }
    buildAblauf(stbSelect->widget(Ablauf));
    buildAusgabe(stbSelect->widget(Ausgabe));
    buildKontrolle(stbSelect->widget(Kontrolle));
    buildKlang(stbSelect->widget(Klang));
    buildEinstellungen(stbSelect->widget(Einstellungen));
    buildInformationen(stbSelect->widget(Informationen));
    buildServer(stbSelect->widget(Server));
    layout->addWidget(stbSelect, 1);
    buildBottom(central);
    buildStatusBar();
    installKeyHelp(this, programCaption(Program::Centre) + QStringLiteral(": Tasten"), QString::fromUtf8(kKeyHelpText));

    // As designed, unless the fonts of this desktop need more room.
    layout->activate();
    // The designed outer size less its frame and title bar.
    const QSize design(twipsToPx(7755, this), twipsToPx(4605, this));
    setFixedSize(sizeHint().expandedTo(design));
}

frmBrowser::~frmBrowser() = default;

void frmBrowser::hoverText(QWidget *widget, const QString &text)
{
    m_hoverTexts.insert(widget, text);
    widget->setMouseTracking(true);
    widget->installEventFilter(this);
}

void frmBrowser::focusText(QWidget *widget, const QString &text)
{
    m_focusTexts.insert(widget, text);
    widget->installEventFilter(this);
}

void frmBrowser::buildBottom(QWidget *central)
{
    auto *row = new QHBoxLayout;
    Infobox = new QLabel(central);
    Infobox->setObjectName(QStringLiteral("Infobox"));
    Infobox->setAlignment(Qt::AlignCenter);
    Infobox->setFrameStyle(QFrame::Box | QFrame::Plain);
    Infobox->setAutoFillBackground(true);
    Infobox->setMinimumSize(twipsToPx(5775, this), twipsToPx(300, this));
    Infobox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The longer texts need a second line at the designed width; the line always has room
    // for two, so the window does not change its size with the text.
    Infobox->setWordWrap(true);
    Infobox->setMargin(1);
    Infobox->setFixedHeight(std::max(twipsToPx(300, this), 2 * Infobox->fontMetrics().lineSpacing() +
                                                               2 * (Infobox->frameWidth() + Infobox->margin()) + 2));
    // Its name is the text it shows (Qt's own for a label); a fixed name would hide the text.
    Infobox->setAccessibleDescription(QStringLiteral("Quickinfo"));
    QPalette p = Infobox->palette();
    p.setColor(QPalette::Window, Qt::black);
    p.setColor(QPalette::WindowText, Qt::yellow);
    Infobox->setPalette(p);
    hoverText(Infobox, QStringLiteral(" Ich zeige aktuelle Quickinfos zum Objekt "));
    SSCommand4 = new QPushButton(QStringLiteral("&Ausgabe"), central);
    SSCommand4->setObjectName(QStringLiteral("SSCommand4"));
    // Alt+S belongs to the tabs' "&Standardsammlung", "&Symbole.." and "&Statushinweise..".
    cmdSammlung = new QPushButton(QStringLiteral("Sammlun&g"), central);
    cmdSammlung->setObjectName(QStringLiteral("cmdSammlung"));
    for (QPushButton *b : {SSCommand4, cmdSammlung})
        b->setAutoDefault(false);
    connect(SSCommand4, &QPushButton::clicked, this, [this] { m_commands.startOutput(); });
    connect(cmdSammlung, &QPushButton::clicked, this, [this] { m_commands.startCollector(); });
    hoverText(SSCommand4, QStringLiteral(" Öffnet die Ausgabe"));
    hoverText(cmdSammlung, QStringLiteral(" Öffnet die Sammlung"));
    row->addWidget(Infobox, 1);
    row->addWidget(SSCommand4);
    row->addWidget(cmdSammlung);
    static_cast<QVBoxLayout *>(central->layout())->addLayout(row);
}

void frmBrowser::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("SB1"));
    bar->setSizeGripEnabled(false);
    m_indicators = new StatusIndicators(this);
    m_indicators->addTo(bar);
    m_message = new QLabel(bar);
    m_message->setObjectName(QStringLiteral("panel3"));
    m_message->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_message->setAccessibleDescription(QStringLiteral("Status"));
    m_time = new QLabel(bar);
    m_time->setObjectName(QStringLiteral("panel4"));
    m_date = new QLabel(bar);
    m_date->setObjectName(QStringLiteral("panel5"));
    for (QLabel *l : {m_time, m_date}) {
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setAlignment(Qt::AlignCenter);
    }
    m_time->setMinimumWidth(m_time->fontMetrics().horizontalAdvance(QStringLiteral("88:88")) + 12);
    m_date->setMinimumWidth(m_date->fontMetrics().horizontalAdvance(QStringLiteral("88.88.8888")) + 12);
    // The panels' names are their texts; what they show comes as their descriptions.
    m_time->setAccessibleDescription(QStringLiteral("Uhrzeit"));
    m_date->setAccessibleDescription(QStringLiteral("Datum"));
    bar->addWidget(m_message, 1);
    bar->addWidget(m_time);
    bar->addWidget(m_date);
    m_time->hide(); // switched on at the start
    m_clockTimer = new QTimer(this);
    m_clockTimer->setInterval(1000);
    connect(m_clockTimer, &QTimer::timeout, this, &frmBrowser::updateClockPanels);
}

void frmBrowser::setPlayer(const SoundSlots::Player &player)
{
    m_play = player;
}

void frmBrowser::start()
{
    m_time->show();
    updateClockPanels();
    m_clockTimer->start();
    placeWindow();
    loadSettings();
    chkAutostart->setChecked(m_commands.autostartEnabled());
    if (readSwitch(setting::centre::Sound)) {
        const QString file = readText(setting::centre::Sound0);
        if (!file.isEmpty())
            m_play(file);
    }
    stbSelect->setCurrentIndex(Informationen);
    ShowReady();
}

void frmBrowser::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The frame the window system adds is known only now: the window is kept on the screen
    // with it.
    if (!m_placedShown && m_clockTimer->isActive()) {
        m_placedShown = true;
        m_framePending = true;
        placeWindow();
    }
}

QMargins frmBrowser::frameMargins() const
{
    // Asked of the window system each time: the widget's own idea of its frame may lag.
    return windowHandle() && isVisible() ? windowHandle()->frameMargins() : QMargins();
}

void frmBrowser::placeWindow()
{
    const QScreen *screen = this->screen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QMargins frame = frameMargins();
    const QSize size = this->size().grownBy(frame);
    const double tpp = twipsPerPixel(this);
    const int top = clampWindowEdge(readText(setting::centre::Top), area.top(), area.height(), size.height(), tpp);
    const int left = clampWindowEdge(readText(setting::centre::Left), area.left(), area.width(), size.width(), tpp);
    move(left, top);
}

void frmBrowser::updateClockPanels()
{
    const QDateTime now = m_clock.now();
    m_time->setText(now.time().toString(QStringLiteral("HH:mm")));
    m_date->setText(settingDateText(now.date()));
}

void frmBrowser::loadSettings()
{
    ShowBusy();
    CentreSettings v = values();
    LoadSettings(v);
    showValues(v);
    m_saved = values();
    ShowReady();
}

bool frmBrowser::hasUnsavedChanges()
{
    return !sameSavedValues(values(), m_saved);
}

bool frmBrowser::saveSettings(bool report)
{
    ShowBusy();
    const CentreSettings now = values();
    const bool saved = SaveSettings(now);
    if (saved)
        m_saved = now;
    ShowReady();
    // The password goes to the secret store with the account it belongs to, never into the file.
    if (saved)
        m_server->savePassword();
    if (!saved && report)
        dialogs().message(this, QString::fromUtf8(kNotSavedTitle),
                          QStringLiteral("Die Einstellungen konnten nicht gespeichert werden.\nDatei: %1\n\n"
                                         "Beheben Sie den Fehler und versuchen Sie es erneut !")
                              .arg(SettingsStore::instance().filePath()),
                          MsgIcon::Critical, MsgButtons::Ok);
    return saved;
}

CentreSettings frmBrowser::values() const
{
    CentreSettings v;
    v.standardCollection = txtstdVor->text();
    v.previewDays = txtBasis->text();
    v.sound = checkOf(chkAkuHinw);
    v.lookBack = checkOf(chkVersTest);
    v.outputWindowState = m_outputWindowState;
    v.idleTest = checkOf(chkLeerlauf);
    v.idleTestQuestion = checkOf(chkLLTSA);
    v.dateControl = checkOf(chkdatecontrol);
    v.multipleControl = checkOf(chkMultiLL);
    v.maxCollections = txtAnzahlS->text();
    v.remark = checkOf(chkRem);
    v.elapsed = checkOf(chkvergangZeit);
    v.weekday = checkOf(chkWotag);
    v.zodiac = checkOf(chkSZ);
    v.symbolsHidden = checkOf(chkNoBild);
    v.controllerStatus = checkOf(chkShowLLT);
    v.hitReport = m_hitReport;
    v.dateFormat = Combo1->currentText();
    for (int n = 0; n < SoundSlots::kCount; ++n)
        v.soundFiles[size_t(n)] = m_slots->slot(n).file;
    v.server = m_server->account();
    v.leftTwips = pxToTwips(pos().x(), this);
    v.topTwips = pxToTwips(pos().y(), this);
    v.loadedSwitches = m_loadedSwitches;
    return v;
}

void frmBrowser::showValues(const CentreSettings &v)
{
    txtstdVor->setText(v.standardCollection);
    txtstdVor->setCursorPosition(0);
    txtBasis->setText(v.previewDays);
    setCheck(chkAkuHinw, v.sound);
    setCheck(chkVersTest, v.lookBack);
    m_outputWindowState = v.outputWindowState;
    m_loadedSwitches = v.loadedSwitches;
    // A value no option stands for leaves the options as they are.
    if (const std::optional<int> option = outputWindowOption(v.outputWindowState);
        option && QString::number(*option) == v.outputWindowState)
        m_stateOptions->button(*option)->setChecked(true);
    setCheck(chkLeerlauf, v.idleTest);
    setCheck(chkLLTSA, v.idleTestQuestion);
    setCheck(chkdatecontrol, v.dateControl);
    setCheck(chkMultiLL, v.multipleControl);
    txtAnzahlS->setText(v.maxCollections);
    setCheck(chkRem, v.remark);
    setCheck(chkvergangZeit, v.elapsed);
    setCheck(chkWotag, v.weekday);
    setCheck(chkSZ, v.zodiac);
    const int index = v.dateFormatIndex();
    Combo1->setCurrentIndex(index);
    if (index < 0)
        Combo1->setEditText(v.dateFormat);
    showDateExample();
    setCheck(chkNoBild, v.symbolsHidden);
    setCheck(chkShowLLT, v.controllerStatus);
    showHitReport(v.hitReport);
    for (int n = 0; n < SoundSlots::kCount; ++n)
        m_slots->load(n, v.soundFiles[size_t(n)]);
    // A search that runs belongs to the account shown until now.
    m_server->stop();
    m_server->load(v.server);
    updateDependentBoxes();
}

void frmBrowser::updateDependentBoxes()
{
    chkMultiLL->setVisible(chkdatecontrol->checkState() == Qt::Checked);
    chkLLTSA->setVisible(chkLeerlauf->checkState() == Qt::Checked);
}

void frmBrowser::showDateExample()
{
    FormatBeispiel->setText(formatDate(m_clock.today(), Combo1->currentText()));
}

void frmBrowser::showSlot(int n)
{
    const SoundSlots::Slot &s = m_slots->slot(n);
    QLineEdit *field = sndDatei[size_t(n)];
    if (field->text() != s.file)
        field->setText(s.file);
    (s.fileChosen ? optDatei : optKeinSound)[size_t(n)]->setChecked(true);
    cdmKlangTest[size_t(n)]->setEnabled(s.testEnabled);
}

void frmBrowser::showServer()
{
    const ServerAccountSetup &s = *m_server;
    const auto setText = [](QLineEdit *edit, const QString &text) {
        if (edit->text() != text)
            edit->setText(text);
    };
    setText(txtAdresse, s.serverText());
    setText(txtBenutzer, s.user());
    setText(txtKennwort, s.password());
    const bool busy = s.isBusy();
    const bool started = busy && !m_serverBusyShown;
    const bool ended = !busy && m_serverBusyShown;
    m_serverBusyShown = busy;
    // As the search starts the keyboard goes to "Abbrechen" (from the command or a field that
    // started it), and back to "Verbinden" as it ends, so Space stops it and starts it again.
    QWidget *focus = QApplication::focusWidget();
    const bool focusOnPage =
        focus == cmdVerbinden || focus == txtAdresse || focus == txtBenutzer || focus == txtKennwort;
    const bool focusOnStop = focus == cmdAbbrechen;
    for (QLineEdit *e : {txtAdresse, txtBenutzer, txtKennwort})
        e->setReadOnly(busy);
    // The button that takes the keyboard is enabled and focused before the other one is
    // disabled: a focused button that is disabled first hands the focus on along the chain
    // ("Ausgabe" below the tabs), and a screen reader would announce every stop on the way.
    QPushButton *now = busy ? cmdAbbrechen : cmdVerbinden;
    QPushButton *before = busy ? cmdVerbinden : cmdAbbrechen;
    now->setEnabled(true);
    if ((started && focusOnPage) || (ended && focusOnStop))
        now->setFocus(Qt::OtherFocusReason);
    before->setEnabled(false);
    prgServer->setVisible(busy);

    const auto fill = [busy](QComboBox *combo, const QList<dav::Collection> &list, int index) {
        QStringList names;
        for (const dav::Collection &c : list)
            names << c.displayName;
        QStringList shown;
        for (int i = 0; i < combo->count(); ++i)
            shown << combo->itemText(i);
        const QSignalBlocker block(combo);
        if (names != shown || combo->count() != list.size()) {
            combo->clear();
            for (const dav::Collection &c : list) {
                combo->addItem(c.displayName);
                // The address behind the name, as the item's and the box's tool tip.
                combo->setItemData(combo->count() - 1, c.url.toString(), Qt::ToolTipRole);
            }
        } else {
            for (int i = 0; i < list.size(); ++i)
                combo->setItemData(i, list.at(i).url.toString(), Qt::ToolTipRole);
        }
        combo->setCurrentIndex(index);
        combo->setToolTip(index >= 0 && index < list.size() ? list.at(index).url.toString() : QString());
        combo->setEnabled(!busy && !list.isEmpty());
    };
    fill(cboAdressbuch, s.addressBooks(), s.addressBookIndex());
    fill(cboKalender, s.calendars(), s.calendarIndex());
}

void frmBrowser::chooseStandardCollection()
{
    if (const std::optional<QString> path = m_commands.chooseStandardCollection()) {
        txtstdVor->setText(*path);
        txtstdVor->setCursorPosition(0);
    }
}

void frmBrowser::setOutputWindowState(int option)
{
    m_outputWindowState = QString::number(option);
}

void frmBrowser::showHitReport(const QString &stored)
{
    // The option shows the report as the controller takes the text; the text itself is
    // written back unchanged until another option is chosen.
    m_hitReport = stored;
    m_hitOptions->button(int(hitReportOf(stored)))->setChecked(true);
}

void frmBrowser::leaveNumberField(QLineEdit *field)
{
    const QString checked =
        field == txtBasis ? previewDaysOnLeave(field->text()) : collectionCountOnLeave(field->text());
    if (checked != field->text())
        field->setText(checked);
}

QString frmBrowser::statusText() const
{
    return m_message->text();
}

QString frmBrowser::infoText() const
{
    return Infobox->text();
}

bool frmBrowser::isBusy() const
{
    return m_indicators->isBusy();
}

void frmBrowser::ShowBusy()
{
    m_indicators->ShowBusy();
}

void frmBrowser::ShowReady()
{
    m_indicators->ShowReady();
}

void frmBrowser::setStatusText(const QString &text)
{
    m_message->setText(text);
}

void frmBrowser::setInfoText(const QString &text)
{
    Infobox->setText(text);
}

bool frmBrowser::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        setStatusText(QStringLiteral("Bereit."));
    // The window manager's frame (title bar, borders) comes with a move or a resize after
    // the window is shown; only then does the whole frame fit on the screen.
    if (m_framePending && (event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
        !frameMargins().isNull()) {
        m_framePending = false;
        placeWindow();
    }
    return QMainWindow::event(event);
}

bool frmBrowser::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget)
        return QMainWindow::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Enter:
        if (m_hoverTexts.contains(widget))
            setInfoText(m_hoverTexts.value(widget));
        break;
    case QEvent::MouseMove: {
        // A move reaches a widget also from a child that has no text of its own: the text is
        // that of the nearest widget with one, from the child under the pointer outwards.
        const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
        QWidget *under = widget->childAt(at);
        if (widget == centralWidget()) {
            if (!under) // the bare window background
                setInfoText(QString());
            break;
        }
        for (QWidget *w = under; w && w != widget; w = w->parentWidget()) {
            if (m_hoverTexts.contains(w)) {
                setInfoText(m_hoverTexts.value(w));
                return QMainWindow::eventFilter(watched, event);
            }
        }
        if (m_hoverTexts.contains(widget))
            setInfoText(m_hoverTexts.value(widget));
        break;
    }
    case QEvent::MouseButtonPress:
        if (widget->objectName() == QLatin1String("picInfo"))
            setInfoText(QStringLiteral("Zum beenden und sichern Ihrer Einstellungen: [X] aus Titelzeile"));
        break;
    case QEvent::FocusIn: {
        // Tabbing into a set of options lands on the one that is selected, as it always did;
        // the arrow keys then move between them.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        auto *option = qobject_cast<QRadioButton *>(widget);
        QAbstractButton *selected = option && option->group() ? option->group()->checkedButton() : nullptr;
        if (selected && selected != option && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)) {
            selected->setFocus(reason);
            return false;
        }
        if (m_focusTexts.contains(widget))
            setInfoText(m_focusTexts.value(widget));
        break;
    }
    case QEvent::FocusOut: {
        // Only a move of the focus inside the window leaves the field; a menu or another
        // window taking it does not.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if ((widget == txtBasis || widget == txtAnzahlS) && reason != Qt::PopupFocusReason &&
            reason != Qt::ActiveWindowFocusReason)
            leaveNumberField(static_cast<QLineEdit *>(widget));
        break;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            break;
        if (widget == txtBasis) {
            chkVersTest->setFocus(Qt::TabFocusReason);
            return true;
        }
        if (widget == txtAnzahlS) {
            chkLeerlauf->setFocus(Qt::TabFocusReason);
            return true;
        }
        break;
    }
    default: break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmBrowser::closeEvent(QCloseEvent *event)
{
    // The field with the focus is left as the window goes: its checks run first, as if the
    // focus had moved on.
    if (auto *field = qobject_cast<QLineEdit *>(focusWidget()); field == txtBasis || field == txtAnzahlS)
        leaveNumberField(field);
    setInfoText(QStringLiteral(" Sichert Einstellungen .."));
    m_server->stop();
    if (!saveSettings(false)) {
        const MsgResult answer =
            dialogs().message(this, QString::fromUtf8(kNotSavedTitle),
                              QStringLiteral("Die Einstellungen konnten nicht gespeichert werden.\nDatei: %1\n\n"
                                             "Zentrale trotzdem beenden ? Ihre Änderungen gehen dann verloren.")
                                  .arg(SettingsStore::instance().filePath()),
                              MsgIcon::Critical, MsgButtons::YesNo, MsgResult::No);
        if (answer != MsgResult::Yes) {
            setInfoText(QString());
            event->ignore();
            return;
        }
    }
    // The secret store answers over the session bus: the window waits for it (a store that
    // asks the user to unlock it may take a while), so the password is not lost as it goes.
    m_server->waitForStore(60000);
    setInfoText(QStringLiteral(" beende Kontrollcenter"));
    // The position once more, as the window goes.
    SettingsBatch()
        .setNumber(setting::centre::Left, pxToTwips(pos().x(), this))
        .setNumber(setting::centre::Top, pxToTwips(pos().y(), this))
        .commit();
    event->accept();
}

} // namespace qav
