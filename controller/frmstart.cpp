#include "frmstart.h"

#include "core/companions.h"
#include "widgets/toolbarpictures.h"
#include "widgets/twips.h"
#include "widgets/windowsupport.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QWindow>

namespace qav {

namespace {

// Colour numbers of the design (blue * 65536 + green * 256 + red).
constexpr qint64 kBackground = 0xE0E0E0;
constexpr qint64 kTitleBackground = 0x800000;
constexpr qint64 kTitleText = 0x00FFFF;
constexpr qint64 kLightEdge = 0xFFFFFF;
constexpr qint64 kDarkEdge = 0x000000;

// During a long check the window is given its events this often, not after every record:
// a collection of many thousand entries would otherwise spend most of its time there.
constexpr qint64 kEventIntervalMs = 15;
constexpr qint64 kExposeWaitMs = 250;

QFont designFont(const QStringList &families, double points, bool bold)
{
    QFont font;
    font.setFamilies(families);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QStringList sansSerif(const char *first)
{
    return {QString::fromLatin1(first), QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Liberation Sans"),
            QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")};
}

} // namespace

namespace {

// The status window is a window to a screen reader, with its caption as its name, not a
// frameless filler.
QAccessibleInterface *statusWindowAccessible(const QString &key, QObject *object)
{
    auto *window = qobject_cast<frmSTART *>(object);
    if (key != QLatin1String(frmSTART::staticMetaObject.className()) || !window)
        return nullptr;
    return new QAccessibleWidget(window, QAccessible::Window);
}

} // namespace

frmSTART::frmSTART(QWidget *parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(statusWindowAccessible);
        return true;
    }();
    (void)factoryInstalled;
    setObjectName(QStringLiteral("frmSTART"));
    setWindowTitle(programCaption(Program::Controller));
    setWindowIcon(suitePicture(QStringLiteral(":/qav/app.png")));
    setFixedSize(twipsToPx(3120, this), twipsToPx(3375, this));
    setFont(designFont(sansSerif("MS Sans Serif"), 8.25, false));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, colourFromNumber(kBackground));
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);

    m_title = addLabel("Label5", programCaption(Program::Controller), 0, 0, 3110, 300);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setFont(designFont(sansSerif("MS Sans Serif"), 8.25, true));
    m_title->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_title->setLineWidth(1);
    QPalette titlePal = m_title->palette();
    titlePal.setColor(QPalette::Window, colourFromNumber(kTitleBackground));
    titlePal.setColor(QPalette::WindowText, colourFromNumber(kTitleText));
    m_title->setPalette(titlePal);
    m_title->setAutoFillBackground(true);

    m_befehl = addLabel("Befehl", QStringLiteral("Benutze Sammlung aus Befehl"), 120, 285, 2775, 180);
    m_befehl->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_befehl->setFont(designFont(sansSerif("Arial"), 6.75, false));
    m_befehl->hide();

    m_lese = addLabel("Lese", QStringLiteral("Lese Einstellungen.."), 720, 720, 2295, 495);
    setBold(Item::Lese, true);
    m_basisvorschau = addLabel("lblbasisvorschau", QStringLiteral("Basisvorschau:"), 720, 1200, 1080, 195);
    m_basisvorschau->setWordWrap(false);
    m_basisvorschau->adjustSize();
    m_tage = addLabel("Tage", QString(), 2160, 1200, 375, 255);
    m_yester = addLabel("yester", QStringLiteral("Rückblick"), 720, 1680, 1815, 255);
    m_leer = addLabel("Leer", QStringLiteral("Leerlauftest"), 720, 2280, 1815, 255);
    m_info = addLabel("Info", QString(), 720, 2760, 2295, 495);

    // The pictures lie above the labels: a "no" mark crosses out the step beside it.
    m_eye = addPicture("Auge", ":/qav/eye.png", 120, 600);
    m_no[1] = addPicture("NO(1)", ":/qav/no.png", 960, 1560);
    m_no[0] = addPicture("NO(0)", ":/qav/no.png", 960, 2160);
    // Named after what they say: the eye stands beside the step that runs, a mark crosses
    // out a step that is switched off.
    m_eye->setAccessibleName(QStringLiteral("Auge: laufender Schritt"));
    m_no[1]->setAccessibleName(QStringLiteral("Rückblick abgeschaltet"));
    m_no[0]->setAccessibleName(QStringLiteral("Leerlauftest abgeschaltet"));
    m_no[0]->hide();
    m_no[1]->hide();

    placeOnScreen();
    m_sinceEvents.start();
}

QLabel *frmSTART::addLabel(const char *name, const QString &caption, double left, double top, double width,
                           double height)
{
    auto *label = new QLabel(caption, this);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(twipsRect(left, top, width, height, this));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    return label;
}

QLabel *frmSTART::addPicture(const char *name, const char *resource, double left, double top)
{
    auto *picture = new QLabel(this);
    picture->setObjectName(QString::fromLatin1(name));
    picture->setGeometry(twipsRect(left, top, 480, 480, this));
    picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    picture->setPixmap(suitePicture(QString::fromLatin1(resource)).pixmap(32, 32));
    return picture;
}

void frmSTART::placeOnScreen()
{
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    // Centred across, slightly below the middle.
    const int top = int(std::lround(area.height() * 1.05)) / 2 - height() / 2;
    const int left = area.width() / 2 - width() / 2;
    move(area.x() + left, area.y() + top);
}

void frmSTART::setShown(bool shown)
{
    if (shown) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
        show();
    } else {
        hide();
        setWindowState(windowState() | Qt::WindowMinimized);
    }
}

QLabel *frmSTART::label(Item item) const
{
    switch (item) {
    case Item::Befehl: return m_befehl;
    case Item::Lese: return m_lese;
    case Item::Basisvorschau: return m_basisvorschau;
    case Item::Tage: return m_tage;
    case Item::Yester: return m_yester;
    case Item::Leer: return m_leer;
    case Item::Info: return m_info;
    }
    return nullptr;
}

void frmSTART::setItemVisible(Item item, bool visible)
{
    label(item)->setVisible(visible);
}

void frmSTART::setBold(Item item, bool bold)
{
    QLabel *l = label(item);
    QFont f = l->font();
    f.setBold(bold);
    l->setFont(f);
    if (l == m_basisvorschau)
        l->adjustSize(); // it keeps fitting its text
}

void frmSTART::setText(Item item, const QString &text)
{
    QLabel *l = label(item);
    if (l->text() == text)
        return;
    l->setText(text);
    // A label's name is its text; a screen reader reads a step's line as it changes only
    // when it hears of the change.
    QAccessibleEvent changed(l, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

void frmSTART::setNoMarkVisible(int index, bool visible)
{
    noMark(index)->setVisible(visible);
}

void frmSTART::moveEye(int topTwips)
{
    m_eye->move(m_eye->x(), twipsToPx(topTwips, this));
}

void frmSTART::repaint()
{
    if (isVisible()) {
        // A window just shown is mapped by the window system a moment later; wait for that
        // briefly, or a quick run would never be seen at all.
        QWindow *handle = windowHandle();
        QElapsedTimer waited;
        waited.start();
        while (handle && !handle->isExposed() && waited.elapsed() < kExposeWaitMs) {
            QCoreApplication::processEvents();
            QThread::msleep(2);
        }
        QWidget::repaint();
    }
    QCoreApplication::processEvents();
    m_sinceEvents.restart();
}

void frmSTART::keepResponsive()
{
    // Reading the clock for every record would cost more than the record itself.
    if (++m_calls % 64 != 0 || m_sinceEvents.elapsed() < kEventIntervalMs)
        return;
    QCoreApplication::processEvents();
    m_sinceEvents.restart();
}

QWidget *frmSTART::dialogParent()
{
    return isVisible() ? this : nullptr;
}

void frmSTART::closeWindow()
{
    close();
    // A closed status window no longer stands for a running check: a controller that
    // lingers for a notification's action leaves its caption to the next one.
    for (ActivationServer *server : findChildren<ActivationServer *>())
        delete server;
}

void frmSTART::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter p(this);
    const int right = twipsToPx(3110, this);
    const int bottom = twipsToPx(3360, this);
    p.setPen(colourFromNumber(kLightEdge));
    p.drawLine(0, 0, 0, bottom);
    p.setPen(colourFromNumber(kDarkEdge));
    p.drawLine(right, bottom, right, 0);
    p.drawLine(0, bottom, right, bottom);
}

} // namespace qav
