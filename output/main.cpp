#include "core/companions.h"
#include "core/filereplace.h"
#include "outputwindow.h"
#include "widgets/windowsupport.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    qav::ignoreFileSizeSignal();
    // The collection to show: the whole rest of the command line, blanks included. It is
    // taken before Qt sees it, so a collection named like one of Qt's options is opened.
    qav::ProgramArguments arguments(argc, argv);
    const QString argument = arguments.arguments().join(QLatin1Char(' '));
    QApplication app(arguments.qtArgc(), arguments.qtArgv());
    qav::setUpApplication(app);
    qav::OutputWindow window(qav::SystemClock::instance(), argument);
    // Several output windows may be open at once; only the first answers to its caption.
    qav::makeActivatable(&window, window.windowTitle());
    QObject::connect(
        &window, &qav::OutputWindow::fatalError, &app, [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    window.show();
    // The first activation starts the first scan; ask for it even without a window manager.
    window.activateWindow();
    return app.exec();
}
