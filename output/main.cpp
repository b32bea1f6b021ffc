#include "companions.h"
#include "windowsupport.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setWindowIcon(QIcon(QStringLiteral(":/qav/app.png")));
    QMainWindow window;
    window.setWindowTitle(qav::programCaption(qav::Program::Output));
    window.setCentralWidget(new QLabel(qav::programCaption(qav::Program::Output)));
    window.resize(400, 200);
    qav::makeActivatable(&window, window.windowTitle());
    window.show();
    return app.exec();
}
