#include "clock.h"
#include "controller.h"
#include "frmstart.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    // The command line is one collection path taken whole. It is taken before Qt sees it,
    // because Qt would swallow parts of it that look like its own options.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    QApplication app(argc, argv);
    app.setWindowIcon(QIcon(QStringLiteral(":/qav/app.png")));
    app.setQuitOnLastWindowClosed(false);

    qav::frmSTART window;
    qav::Controller controller(qav::SystemClock::instance(), window);
    return controller.run(qav::Controller::argumentText(arguments));
}
