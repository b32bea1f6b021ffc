#include "controller.h"
#include "core/clock.h"
#include "core/companions.h"
#include "core/settings.h"
#include "frmstart.h"

#include "widgets/windowsupport.h"

#include <QApplication>
#include <QIcon>

#include <memory>

int main(int argc, char *argv[])
{
    // The command line is one collection path taken whole. It is taken before Qt sees it,
    // because Qt would swallow parts of it that look like its own options.
    qav::ProgramArguments arguments(argc, argv);
    QApplication app(arguments.qtArgc(), arguments.qtArgv());

    qav::setUpApplication(app);
    app.setQuitOnLastWindowClosed(false);

    // A run whose window stays hidden (ShowLLT other than "1") builds no window at all:
    // nothing of it would be seen, and setting up its fonts costs more than the check.
    const bool shown = qav::ReadSetting(QLatin1String(qav::section::Browser), QLatin1String(qav::key::ShowLLT),
                                        QStringLiteral("1")) == QLatin1String("1");
    std::unique_ptr<qav::frmSTART> window;
    qav::StatusDisplay hidden;
    if (shown) {
        window = std::make_unique<qav::frmSTART>();
        // The tray resident brings a running controller to the front instead of starting
        // another; of several controllers at once the first one answers.
        qav::makeActivatable(window.get(), qav::programCaption(qav::Program::Controller));
    }
    qav::Controller controller(qav::SystemClock::instance(), window ? *window : hidden);
    return controller.run(qav::Controller::argumentText(arguments.arguments()));
}
