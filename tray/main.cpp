#include "core/companions.h"
#include "trayresident.h"
#include "widgets/dialogs.h"
#include "widgets/windowsupport.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // No argument may change how Qt behaves: Qt sees the program name alone.
    qav::ProgramArguments arguments(argc, argv);
    QApplication app(arguments.qtArgc(), arguments.qtArgv());
    qav::setUpApplication(app);
    // The resident lives on while its window is hidden.
    app.setQuitOnLastWindowClosed(false);

    qav::TrayResident resident(qav::SystemClock::instance(), qav::InstallFolder());
    const QString caption = qav::programCaption(qav::Program::Tray);
    if (!qav::makeActivatable(resident.window(), caption)) {
        qav::dialogs().message(nullptr, caption, QString::fromUtf8(qav::TrayResident::kAlreadyRunning),
                               qav::MsgIcon::Information, qav::MsgButtons::Ok);
        return 0;
    }
    QObject::connect(&resident, &qav::TrayResident::exitRequested, &app, &QApplication::quit);
    resident.start();
    return app.exec();
}
