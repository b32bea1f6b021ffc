#include "trayresident.h"

#include "widgets/dialogs.h"
#include "widgets/toolbarpictures.h"
#include "widgets/windowsupport.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QMouseEvent>
#include <QPushButton>

namespace qav {

namespace {
constexpr int kTrayProbeMs = 5000;
}

TrayResident::TrayResident(const Clock &clock, const QString &installFolder, QObject *parent)
    : QObject(parent), m_installFolder(installFolder), m_watch(clock, installFolder),
      m_window(std::make_unique<frmInfo>()), m_menu(std::make_unique<QMenu>()), m_beep([] { QApplication::beep(); }),
      m_openUrl([](const QUrl &url) { return QDesktopServices::openUrl(url); })
{
    m_tray = new QSystemTrayIcon(this);
    m_tray->setIcon(suitePicture(QString::fromLatin1(kIconActive)));
    m_tray->setToolTip(QString::fromUtf8(kTipActive));
    connect(m_tray, &QSystemTrayIcon::activated, this, &TrayResident::onTrayActivated);

    buildMenu();

    for (QTimer *t : {&m_leftClick, &m_rightClick}) {
        t->setSingleShot(true);
        t->setInterval(QApplication::doubleClickInterval());
    }
    connect(&m_leftClick, &QTimer::timeout, this, [this] { showMenu(action(QStringLiteral("PUInfo"))); });
    connect(&m_rightClick, &QTimer::timeout, this, [this] { showMenu(action(QStringLiteral("puControl"))); });

    connect(&m_watch, &DateWatch::switched, this, &TrayResident::showSwitch);

    connect(m_window.get(), &frmInfo::dismissed, this, &TrayResident::dismissInfo);
    connect(m_window.get(), &frmInfo::closeRequested, this, [this] {
        if (m_trayAvailable)
            dismissInfo();
        else
            askExit(); // without a tray the window is the only way out
    });
    connect(m_window.get(), &frmInfo::pictureClicked, this, &TrayResident::onPictureClicked);
    connect(m_window->menuButton(), &QPushButton::clicked, this, [this] {
        m_menu->setDefaultAction(action(QStringLiteral("PUInfo")));
        m_menu->popup(m_window->menuButton()->mapToGlobal(QPoint(0, m_window->menuButton()->height())));
    });
    m_window->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_window.get(), &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        m_menu->setDefaultAction(action(QStringLiteral("puControl")));
        m_menu->popup(m_window->mapToGlobal(at));
    });

    // Qt's own XEmbed icon turns the second right press of a double click into a double-click
    // event that it does not report; it is caught here and counted as the second right click.
    qApp->installEventFilter(this);

    m_pictureStart.setSingleShot(true);
    m_pictureStart.setInterval(kPictureStartMs);

    // A panel that comes up after the resident (at logon) still gets the icon.
    m_trayProbe.setInterval(kTrayProbeMs);
    connect(&m_trayProbe, &QTimer::timeout, this, [this] {
        if (QSystemTrayIcon::isSystemTrayAvailable())
            setTrayAvailable(true);
    });
}

TrayResident::~TrayResident()
{
    qApp->removeEventFilter(this);
    m_tray->hide();
}

bool TrayResident::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent *>(event)->button() == Qt::RightButton &&
        qstrcmp(watched->metaObject()->className(), "QSystemTrayIconSys") == 0)
        onTrayActivated(QSystemTrayIcon::Context);
    return QObject::eventFilter(watched, event);
}

void TrayResident::setBeeper(std::function<void()> beep)
{
    m_beep = beep;
    m_watch.setBeeper(std::move(beep));
}

void TrayResident::buildMenu()
{
    m_menu->setObjectName(QStringLiteral("popupjt"));
    m_menu->setTitle(QStringLiteral("Menue"));
    auto add = [this](const char *name, const char *caption) {
        QAction *a = m_menu->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    auto separator = [this](const char *name) {
        QAction *a = m_menu->addSeparator();
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    add("puesc", "Abbruch")->setVisible(false);
    separator("puSepB")->setVisible(false);
    connect(add("puEXIT", "Beenden"), &QAction::triggered, this, &TrayResident::askExit);
    separator("pusepexit");
    connect(add("puCentral", "Zentrale"), &QAction::triggered, this, [this] { startCompanion(Program::Centre); });
    connect(add("PuSammler", "Sammler"), &QAction::triggered, this, [this] { startCompanion(Program::Collector); });
    connect(add("puAusgabe", "Ausgabe"), &QAction::triggered, this, [this] { startCompanion(Program::Output); });
    connect(add("pustarter", "Kontrolleur"), &QAction::triggered, this,
            [this] { startCompanion(Program::Controller); });
    connect(add("puMulltikon", "Mehrfachkontrolle"), &QAction::triggered, this, &TrayResident::multipleControl);
    separator("pusepA");
    connect(add("PUInfo", "Informationen"), &QAction::triggered, this, [this] { showInfo(frmInfo::kInfoHeightTwips); });
    connect(add("puTUI", "Tips und Informationen (Textdatei)"), &QAction::triggered, this, &TrayResident::openTips);
    separator("pusepC");
    QAction *control = add("puControl", "Datumprüfung");
    control->setCheckable(true);
    control->setChecked(true);
    // The check mark follows the watch, whatever switched it.
    connect(control, &QAction::triggered, this, [this] { m_watch.toggle(); });
}

QAction *TrayResident::action(const QString &name) const
{
    for (QAction *a : m_menu->actions())
        if (a->objectName() == name)
            return a;
    return nullptr;
}

void TrayResident::start(bool trayAvailable)
{
    m_window->placeOnScreen();
    m_watch.loadSettings();
    showSwitch(m_watch.isOn());
    setTrayAvailable(trayAvailable);
    if (!m_trayAvailable) {
        // Nothing else would show that the resident runs: its window stays reachable.
        m_window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                 Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
        m_window->menuButton()->show();
        showInfo(frmInfo::kInfoHeightTwips);
        m_trayProbe.start();
    } else {
        m_window->hide();
    }
}

bool TrayResident::secondStartActivates(bool trayAvailable, const std::function<bool()> &activate)
{
    return !trayAvailable && activate();
}

void TrayResident::activate(bool restore)
{
    if (!m_trayAvailable && !m_asking) {
        // The window closed with OK lies minimised: it comes back as "Informationen" shows it.
        m_window->setHeightTwips(frmInfo::kInfoHeightTwips);
        m_window->cmdOK()->setVisible(true);
        restore = true;
    }
    bringToFront(m_window.get(), restore);
}

void TrayResident::setTrayAvailable(bool available)
{
    m_trayAvailable = available;
    m_window->lblNoTray()->setVisible(!available);
    if (available) {
        m_trayProbe.stop();
        m_tray->show();
    }
}

void TrayResident::showSwitch(bool on)
{
    m_tray->setToolTip(QString::fromUtf8(on ? kTipActive : kTipAsleep));
    m_tray->setIcon(suitePicture(QString::fromLatin1(on ? kIconActive : kIconAsleep)));
    action(QStringLiteral("puControl"))->setChecked(on);
}

void TrayResident::onTrayActivated(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Trigger: m_leftClick.start(); break;
    case QSystemTrayIcon::DoubleClick:
        m_leftClick.stop();
        showInfo(frmInfo::kDoubleClickHeightTwips);
        break;
    case QSystemTrayIcon::Context:
        if (m_rightClick.isActive()) {
            m_rightClick.stop();
            m_watch.toggle();
        } else {
            m_rightClick.start();
        }
        break;
    default: break;
    }
}

void TrayResident::showMenu(QAction *defaultAction)
{
    m_menu->setDefaultAction(defaultAction);
    // On Wayland the program knows no pointer position, and a menu without a window of the
    // program to open from would become a window of its own.
    if (MenuAnchor::needed()) {
        if (!m_anchor)
            m_anchor = std::make_unique<MenuAnchor>();
        m_anchor->popUp(m_menu.get());
        return;
    }
    // At the pointer, the menu's right edge there.
    const QPoint at = QCursor::pos();
    m_menu->popup(QPoint(at.x() - m_menu->sizeHint().width(), at.y()));
}

void TrayResident::showInfo(int heightTwips)
{
    m_window->setHeightTwips(heightTwips);
    m_window->cmdOK()->setVisible(true);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void TrayResident::dismissInfo()
{
    if (m_trayAvailable) {
        m_window->hide();
        return;
    }
    // Without a tray a hidden window could not be found again.
    m_window->setHeightTwips(frmInfo::kInfoHeightTwips);
    m_window->cmdOK()->setVisible(true);
    if (m_window->isVisible())
        m_window->showMinimized();
    else
        m_window->show();
}

void TrayResident::askExit()
{
    if (m_asking)
        return;
    m_asking = true;
    m_window->setHeightTwips(frmInfo::kExitHeightTwips);
    m_window->cmdOK()->setVisible(false);
    m_window->showNormal();
    m_window->raise();
    const MsgResult answer = dialogs().message(m_window.get(), programCaption(Program::Tray),
                                               QString::fromUtf8(kExitQuestion), MsgIcon::Question, MsgButtons::YesNo);
    m_asking = false;
    if (answer == MsgResult::Yes) {
        m_tray->hide();
        Q_EMIT exitRequested();
        return;
    }
    if (m_trayAvailable) {
        m_window->hide();
    } else {
        showInfo(frmInfo::kInfoHeightTwips);
    }
}

void TrayResident::startCompanion(Program program)
{
    // Started from the install folder, where it also runs.
    if (qav::startCompanion(program, QString(), m_installFolder, m_installFolder))
        return;
    // The controller is only a convenience here; its absence is reported by the watch.
    if (program == Program::Controller)
        return;
    m_beep();
    showNotFound(m_window.get(), program);
}

void TrayResident::openTips()
{
    const QString path = QDir(m_installFolder).absoluteFilePath(QString::fromLatin1(kTipsFileName));
    if (fileTest(path)) {
        // Without an editor for text files the desktop opens nothing and says nothing.
        if (!m_openUrl(QUrl::fromLocalFile(path)))
            dialogs().message(m_window.get(), QString::fromUtf8(kTipsNotOpenedTitle), tipsNotOpenedText(path),
                              MsgIcon::Critical, MsgButtons::Ok);
        return;
    }
    dialogs().message(m_window.get(), QString::fromUtf8(kTipsMissingTitle), tipsMissingText(), MsgIcon::Critical,
                      MsgButtons::Ok);
}

void TrayResident::multipleControl()
{
    StartMultipleControl(m_installFolder, false);
}

void TrayResident::onPictureClicked(int)
{
    // Every failure on this path is ignored: the pictures are a shortcut, not a command.
    if (ActivateWindow(programCaption(Program::Controller))) {
        m_pictureStart.stop();
        return;
    }
    // The controller started by an earlier click may not listen yet; a second one would only
    // repeat its check.
    if (m_pictureStart.isActive())
        return;
    if (qav::startCompanion(Program::Controller, QString(), m_installFolder, m_installFolder))
        m_pictureStart.start();
}

} // namespace qav
