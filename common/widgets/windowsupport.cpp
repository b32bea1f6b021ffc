#include "widgets/windowsupport.h"

#include "core/companions.h"
#include "widgets/dialogs.h"
#include "widgets/toolbarpictures.h"

#include <QApplication>
#include <QColor>
#include <QFileInfo>
#include <QIcon>
#include <QLibraryInfo>
#include <QListView>
#include <QLoggingCategory>
#include <QPalette>
#include <QPointer>
#include <QTimer>
#include <QTranslator>
#include <QWidget>

#include <cmath>

namespace qav {

// What came of a request to bring a window to the front (QT_LOGGING_RULES=qav.activation.debug=true).
Q_LOGGING_CATEGORY(lcActivation, "qav.activation", QtInfoMsg)

void setUpApplication(QApplication &app)
{
    app.setWindowIcon(suitePicture(QStringLiteral(":/qav/app.png")));
    // Wayland has no window icon of its own: the desktop shows the icon and name of the
    // desktop entry named by the application id, else a generic one.
    const QString file = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    for (Program p : {Program::Tray, Program::Controller, Program::Output, Program::Collector, Program::Centre}) {
        if (programFileName(p) == file)
            app.setDesktopFileName(QString::fromLatin1(programInfo(p).desktopEntry));
    }
    auto *translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator; // no translations installed: Qt's own English texts remain
}

void showNotFound(QWidget *parent, Program program)
{
    dialogs().message(parent, QString::fromUtf8(kNotFoundTitle), notFoundText(program), MsgIcon::Critical,
                      MsgButtons::Ok);
}

void bringToFront(QWidget *window, bool restore)
{
    if (restore && window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    if (!window->isVisible())
        window->show();
    window->raise();
    window->activateWindow();
    // A desktop may refuse to hand a window the focus unasked (Wayland without a valid
    // launch token, focus-stealing prevention): the window then asks for attention (its
    // task bar entry is marked) instead, once the compositor has had time to answer.
    QPointer<QWidget> target(window);
    QTimer::singleShot(kActivationSettleMs, window, [target] {
        if (!target)
            return;
        if (target->isActiveWindow()) {
            qCDebug(lcActivation, "raised: %s", qUtf8Printable(target->windowTitle()));
            return;
        }
        QApplication::alert(target);
        qCDebug(lcActivation, "asked for attention: %s", qUtf8Printable(target->windowTitle()));
    });
}

ActivationServer *makeActivatable(QWidget *window, const QString &caption)
{
    auto *server = new ActivationServer(window);
    if (!server->listen(caption)) {
        delete server;
        return nullptr;
    }
    QObject::connect(server, &ActivationServer::activationRequested, window,
                     [window](bool restore) { bringToFront(window, restore); });
    return server;
}

int ReverseSearch(const QString &text, const QString &part, const QVariant &start)
{
    bool failed = false;
    const int pos = reverseSearch(text, part, start, &failed);
    if (failed)
        dialogs().message(nullptr, QString(), QStringLiteral("fehler"), MsgIcon::None, MsgButtons::Ok);
    return pos;
}

QColor colourFromNumber(qint64 n)
{
    if (n < 0)
        n = 0;
    return QColor(int(n & 0xFF), int((n >> 8) & 0xFF), int((n >> 16) & 0xFF));
}

namespace {
double relativeLuminance(const QColor &c)
{
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
} // namespace

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableColour(const QColor &designed, const QColor &background, const QColor &text, double ratio)
{
    for (int step = 0; step <= 20; ++step) {
        const double t = step / 20.0;
        const QColor mixed = QColor::fromRgbF(float(designed.redF() + (text.redF() - designed.redF()) * t),
                                              float(designed.greenF() + (text.greenF() - designed.greenF()) * t),
                                              float(designed.blueF() + (text.blueF() - designed.blueF()) * t));
        if (contrastRatio(mixed, background) >= ratio)
            return mixed;
    }
    return text;
}

bool isDarkPalette(const QPalette &palette)
{
    return relativeLuminance(palette.color(QPalette::Window)) < relativeLuminance(palette.color(QPalette::WindowText));
}

qint64 colourNumber(const QColor &c)
{
    return qint64(c.blue()) * 65536 + c.green() * 256 + c.red();
}

void arrangePictureView(QListView *view, PictureView mode, QSize largeGrid)
{
    const bool large = mode == PictureView::LargeIcons;
    view->setViewMode(large ? QListView::IconMode : QListView::ListMode);
    view->setFlow(large ? QListView::LeftToRight : QListView::TopToBottom);
    view->setWrapping(mode != PictureView::SmallIcons);
    view->setIconSize(large ? QSize(32, 32) : QSize(16, 16));
    view->setGridSize(large ? largeGrid : QSize());
    view->setWordWrap(large);
    if (large)
        view->setMovement(QListView::Static);
    view->setResizeMode(QListView::Adjust);
}

} // namespace qav
