#include "core/clock.h"
#include "core/companions.h"
#include "core/filereplace.h"
#include "widgets/windowsupport.h"
#include "window/samtabs.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    qav::ignoreFileSizeSignal();
    // The collection to open: the whole rest of the command line, blanks included. It is
    // taken before Qt sees it, so a collection named like one of Qt's options is opened.
    qav::ProgramArguments arguments(argc, argv);
    const QString argument = arguments.arguments().join(QLatin1Char(' '));
    QApplication app(arguments.qtArgc(), arguments.qtArgv());
    qav::setUpApplication(app);
    qav::SamTabs window(qav::SystemClock::instance(), argument);
    qav::makeActivatable(&window, window.windowTitle());
    window.show();
    // The first activation opens the collection of the command line; ask for it even
    // without a window manager.
    window.activateWindow();
    return app.exec();
}
