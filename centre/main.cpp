#include "core/clock.h"
#include "core/companions.h"
#include "core/filereplace.h"
#include "frmbrowser.h"
#include "widgets/windowsupport.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    qav::ignoreFileSizeSignal();
    // No argument may change how Qt behaves: Qt sees the program name alone.
    qav::ProgramArguments arguments(argc, argv);
    QApplication app(arguments.qtArgc(), arguments.qtArgv());
    qav::setUpApplication(app);

    // One control centre at a time: a second start brings the first to the front and ends
    // before it has read or written anything.
    const QString caption = qav::programCaption(qav::Program::Centre);
    qav::ActivationServer server;
    if (!server.listen(caption)) {
        qav::ActivateWindow(caption);
        return 0;
    }

    qav::frmBrowser window(qav::SystemClock::instance());
    QObject::connect(&server, &qav::ActivationServer::activationRequested, &window,
                     [&window](bool restore) { qav::bringToFront(&window, restore); });
    window.start();
    window.show();
    window.activateWindow();
    return app.exec();
}
