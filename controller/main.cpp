#include "controller.h"
#include "core/clock.h"
#include "core/companions.h"
#include "core/filereplace.h"
#include "core/settings.h"
#include "dbusnotifier.h"
#include "frmstart.h"

#include "widgets/windowsupport.h"

#include <QApplication>
#include <QIcon>

#include <memory>

int main(int argc, char *argv[])
{
    qav::ignoreFileSizeSignal();
    // The command line is one collection path taken whole. It is taken before Qt sees it,
    // because Qt would swallow parts of it that look like its own options.
    qav::ProgramArguments arguments(argc, argv);

    // The application is built only when something is to be seen or heard: a window, a
    // box, a sound or the start of the output. A hidden run that finds no hit (the common
    // case) reads its settings and the collection without it, and needs no display.
    std::unique_ptr<QApplication> app;
    auto needGui = [&] {
        if (app)
            return;
        app = std::make_unique<QApplication>(arguments.qtArgc(), arguments.qtArgv());
        qav::setUpApplication(*app);
        app->setQuitOnLastWindowClosed(false);
    };

    // A run whose window stays hidden (ShowLLT other than "1") builds no window at all:
    // nothing of it would be seen, and setting up its fonts costs more than the check.
    const bool shown = qav::readSwitch(qav::setting::controller::ShowLLT);
    std::unique_ptr<qav::frmSTART> window; // declared after the application: goes before it
    qav::StatusDisplay hidden;
    if (shown) {
        needGui();
        window = std::make_unique<qav::frmSTART>();
        // The tray resident brings a running controller to the front instead of starting
        // another; of several controllers at once the first one answers.
        qav::makeActivatable(window.get(), qav::programCaption(qav::Program::Controller));
    }
    qav::Controller controller(qav::SystemClock::instance(), window ? *window : hidden);
    controller.setGuiHook(needGui);
    qav::DBusNotifier notifier; // used only after the application is built
    controller.setNotifier(&notifier);
    return controller.run(qav::Controller::argumentText(arguments.arguments()));
}
