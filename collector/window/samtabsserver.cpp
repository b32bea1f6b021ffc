// The collector's main window, its server commands: the "Server" button in the tabs' corner with
// its menu, the fetch from the address book, the publish to the calendar and their stop.
// What each command does lives in AddressBookFetch and CalendarPublish.

#include "collection/collectionfiles.h"
#include "collection/collectionmodel.h"
#include "server/addressbookfetch.h"
#include "server/calendarpublish.h"
#include "server/serversession.h"
#include "widgets/toolbarpictures.h"
#include "window/samtabs.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <functional>
#include <memory>

namespace qav {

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

} // namespace qav
