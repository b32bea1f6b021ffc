#include "core/companions.h"
#include "widgets/windowsupport.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    // No argument may change how Qt behaves: Qt sees the program name alone.
    qav::ProgramArguments arguments(argc, argv);
    QApplication app(arguments.qtArgc(), arguments.qtArgv());
    qav::setUpApplication(app);
    QMainWindow window;
    window.setWindowTitle(qav::programCaption(qav::Program::Collector));
    auto *label = new QLabel(qav::programCaption(qav::Program::Collector));
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(400, 200);
    qav::makeActivatable(&window, window.windowTitle());
    window.show();
    return app.exec();
}
