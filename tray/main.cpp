#include "core/companions.h"
#include "core/filereplace.h"
#include "trayresident.h"
#include "widgets/dialogs.h"
#include "widgets/windowsupport.h"

#include <QApplication>
#include <QSystemTrayIcon>

int main(int argc, char *argv[])
{
    qav::ignoreFileSizeSignal();
    // No argument may change how Qt behaves: Qt sees the program name alone.
    qav::ProgramArguments arguments(argc, argv);
    QApplication app(arguments.qtArgc(), arguments.qtArgv());
    qav::setUpApplication(app);
    // The resident lives on while its window is hidden.
    app.setQuitOnLastWindowClosed(false);

    // The running-copy test comes before anything of the resident exists: its box runs an
    // event loop, and a refused copy must not watch the date or show an icon meanwhile.
    const QString caption = qav::programCaption(qav::Program::Tray);
    qav::ActivationServer server;
    if (!server.listen(caption)) {
        // Without a notification area the running copy's window is the only way to its
        // menu: a second start (from the menu entry or a search) brings it back.
        if (qav::TrayResident::secondStartActivates(QSystemTrayIcon::isSystemTrayAvailable(),
                                                    [&caption] { return qav::ActivateWindow(caption, true); }))
            return 0;
        qav::dialogs().message(nullptr, caption, QString::fromUtf8(qav::TrayResident::kAlreadyRunning),
                               qav::MsgIcon::Information, qav::MsgButtons::Ok);
        return 0;
    }

    qav::TrayResident resident(qav::SystemClock::instance(), qav::InstallFolder());
    QObject::connect(&server, &qav::ActivationServer::activationRequested, resident.window(),
                     [&resident](bool restore) { resident.activate(restore); });
    QObject::connect(&resident, &qav::TrayResident::exitRequested, &app, &QApplication::quit);
    resident.start();
    return app.exec();
}
