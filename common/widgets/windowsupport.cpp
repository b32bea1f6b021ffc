#include "widgets/windowsupport.h"

#include "core/companions.h"
#include "widgets/dialogs.h"
#include "widgets/toolbarpictures.h"
#include "widgets/windowactivation.h"

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QLibraryInfo>
#include <QListView>
#include <QLoggingCategory>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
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

namespace {
const char *describe(DesktopActivation how)
{
    switch (how) {
    case DesktopActivation::LaunchToken: return "with the launch token";
    case DesktopActivation::OwnToken: return "with a token of its own";
    case DesktopActivation::None: break;
    }
    return "through Qt alone";
}
} // namespace

void bringToFront(QWidget *window, bool restore)
{
    if (restore && window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    if (!window->isVisible())
        window->show();
    // On Wayland the compositor hears of it only through its activation protocol: with the
    // token a launcher handed to the program that asked (it lies in XDG_ACTIVATION_TOKEN
    // while an activation request is answered), else with one of this program's own. Qt's
    // plugin passes on only a token from the environment, so that one is taken out once used.
    const DesktopActivation how = requestDesktopActivation(window->windowHandle(), qgetenv("XDG_ACTIVATION_TOKEN"));
    if (how == DesktopActivation::LaunchToken)
        qunsetenv("XDG_ACTIVATION_TOKEN");
    qCDebug(lcActivation, "asked the desktop %s: %s", describe(how), qUtf8Printable(window->windowTitle()));
    window->raise();
    window->activateWindow();
    // A desktop may refuse to hand a window the focus unasked (Wayland without a valid
    // launch token, focus-stealing prevention): the window then asks for attention (its
    // task bar entry is marked) instead, once the compositor has had time to answer.
    QPointer<QWidget> target(window);
    QTimer::singleShot(kActivationSettleMs, window, [target, how] {
        if (!target)
            return;
        if (target->isActiveWindow()) {
            qCDebug(lcActivation, "raised: %s", qUtf8Printable(target->windowTitle()));
            return;
        }
        // A launch token the compositor did not take (stale, or not its own) has left no
        // trace; a token of the program's own at least has the window marked.
        if (how == DesktopActivation::LaunchToken)
            requestDesktopActivation(target->windowHandle(), QByteArray());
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

namespace {
// The plain text a control shows, without its Alt letter's "&".
QString plainText(const QString &text)
{
    QString plain;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        plain += text.at(i);
    }
    return plain;
}

// How much wider and taller `w` must be for its text, as a factor of its size now.
double growthFor(QWidget *w)
{
    if (w->width() <= 0 || w->height() <= 0 || w->isHidden())
        return 1.0;
    const QFontMetrics fm = w->fontMetrics();
    QRect room;
    QString text;
    if (auto *b = qobject_cast<QPushButton *>(w)) {
        QStyleOptionButton o;
        o.initFrom(b);
        room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &o, b);
        text = b->text();
    } else if (auto *b = qobject_cast<QCheckBox *>(w)) {
        QStyleOptionButton o;
        o.initFrom(b);
        room = b->style()->subElementRect(QStyle::SE_CheckBoxContents, &o, b);
        text = b->text();
    } else if (auto *b = qobject_cast<QRadioButton *>(w)) {
        QStyleOptionButton o;
        o.initFrom(b);
        room = b->style()->subElementRect(QStyle::SE_RadioButtonContents, &o, b);
        text = b->text();
    } else if (auto *l = qobject_cast<QLabel *>(w); l && !l->wordWrap() && l->pixmap().isNull()) {
        room = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
        text = l->text();
    }
    text = plainText(text);
    if (text.isEmpty() || room.width() <= 0)
        return 1.0;
    const int chrome = w->width() - room.width();
    const double wide = double(fm.horizontalAdvance(text) + chrome) / w->width();
    const double tall = qobject_cast<QLabel *>(w) ? double(fm.height()) / w->height() : 1.0;
    return std::max(wide, tall);
}
} // namespace

void growForFont(QWidget *window)
{
    double factor = 1.0;
    const QList<QWidget *> children = window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *w : children)
        factor = std::max(factor, growthFor(w));
    if (factor <= 1.0)
        return;
    const auto grown = [factor](int v) { return int(std::ceil(v * factor)); };
    for (QWidget *w : children) {
        const QRect r = w->geometry();
        w->setGeometry(grown(r.x()), grown(r.y()), grown(r.width()), grown(r.height()));
    }
    const QSize size(grown(window->width()), grown(window->height()));
    if (window->minimumSize() == window->maximumSize())
        window->setFixedSize(size);
    else
        window->resize(size);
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
