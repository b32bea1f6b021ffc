#include "widgets/toolbarpictures.h"

#include "widgets/windowsupport.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <cmath>

namespace qav {

namespace {
const QColor kInk(40, 40, 40);
const QColor kBlue(30, 90, 200);

void page(QPainter &p, const QRectF &r)
{
    p.setPen(QPen(kInk, 1));
    p.setBrush(Qt::white);
    p.drawRect(r);
    p.setPen(QPen(kBlue, 1));
    for (qreal y = r.top() + 3; y < r.bottom() - 1; y += 2.5)
        p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
}

void disk(QPainter &p)
{
    p.setPen(QPen(kInk, 1));
    p.setBrush(kBlue);
    p.drawRoundedRect(QRectF(3, 3, 18, 18), 2, 2);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(6, 3.5, 12, 7));
    p.setBrush(QColor(200, 200, 210));
    p.drawRect(QRectF(7, 14, 10, 6.5));
}

void arrow(QPainter &p, qreal x, bool up, const QColor &colour)
{
    p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const qreal top = 3, bottom = 21;
    p.drawLine(QPointF(x, top), QPointF(x, bottom));
    const qreal tip = up ? top : bottom;
    const qreal back = up ? top + 5 : bottom - 5;
    p.drawLine(QPointF(x - 4, back), QPointF(x, tip));
    p.drawLine(QPointF(x + 4, back), QPointF(x, tip));
}

// A small calendar sheet (day order) or a person (age order) beside a sort arrow.
void sortPicture(QPainter &p, bool byAge, bool up)
{
    arrow(p, 5, up, QColor(200, 40, 40));
    if (byAge) {
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
        p.drawEllipse(QRectF(12, 3, 7, 7));
        p.drawRoundedRect(QRectF(10, 11, 11, 10), 3, 3);
    } else {
        p.setPen(QPen(kInk, 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(10, 5, 12, 14));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 40, 40));
        p.drawRect(QRectF(10.5, 5.5, 11, 4));
        p.setBrush(kInk);
        for (int y = 11; y <= 15; y += 4)
            for (int x = 12; x <= 18; x += 3)
                p.drawRect(QRectF(x, y, 2, 2));
    }
}

void draw(QPainter &p, int n)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    switch (n) {
    case 1: // report: a header row and lines
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawRect(QRectF(2, 2, 20, 4));
        p.setBrush(kInk);
        for (int y = 9; y <= 19; y += 5)
            p.drawRect(QRectF(2, y, 20, 2));
        break;
    case 2: // small pictures in a column
        for (int y = 3; y <= 17; y += 7) {
            p.setPen(Qt::NoPen);
            p.setBrush(kBlue);
            p.drawRect(QRectF(3, y, 5, 5));
            p.setBrush(kInk);
            p.drawRect(QRectF(10, y + 2, 11, 2));
        }
        break;
    case 3: // large pictures
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        for (int x : {2, 13})
            for (int y : {2, 13})
                p.drawRect(QRectF(x, y, 9, 9));
        break;
    case 4: // list in columns
        p.setPen(Qt::NoPen);
        for (int x : {2, 13})
            for (int y = 3; y <= 17; y += 7) {
                p.setBrush(kBlue);
                p.drawRect(QRectF(x, y, 3, 3));
                p.setBrush(kInk);
                p.drawRect(QRectF(x + 4, y + 1, 5, 2));
            }
        break;
    case 5: { // font and colour
        QFont f(QStringLiteral("Serif"));
        f.setPixelSize(18);
        f.setBold(true);
        p.setFont(f);
        p.setPen(kInk);
        p.drawText(QRectF(0, -2, 24, 22), Qt::AlignCenter, QStringLiteral("A"));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(220, 30, 30));
        p.drawRect(QRectF(3, 19, 18, 3));
        break;
    }
    case 6: // background colour: a filled pot
        p.setPen(QPen(kInk, 1.2));
        p.setBrush(QColor(250, 210, 40));
        p.drawRoundedRect(QRectF(3, 4, 18, 16), 3, 3);
        p.setBrush(QColor(60, 170, 60));
        p.drawEllipse(QRectF(6, 7, 5, 5));
        p.setBrush(QColor(220, 40, 40));
        p.drawEllipse(QRectF(13, 7, 5, 5));
        p.setBrush(kBlue);
        p.drawEllipse(QRectF(9, 13, 5, 5));
        break;
    case 7: { // open a collection: folder
        p.setPen(QPen(kInk, 1));
        p.setBrush(QColor(240, 200, 90));
        QPainterPath path;
        path.moveTo(2, 6);
        path.lineTo(9, 6);
        path.lineTo(11, 8);
        path.lineTo(22, 8);
        path.lineTo(22, 20);
        path.lineTo(2, 20);
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    case 8: { // standard collection: book with a star
        page(p, QRectF(4, 2, 16, 20));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(230, 170, 0));
        QPainterPath star;
        for (int i = 0; i < 10; ++i) {
            const qreal r = i % 2 ? 2.5 : 6;
            const qreal a = -M_PI / 2 + i * M_PI / 5;
            const QPointF pt(12 + r * std::cos(a), 12 + r * std::sin(a));
            i ? star.lineTo(pt) : star.moveTo(pt);
        }
        star.closeSubpath();
        p.drawPath(star);
        break;
    }
    case 9: // copy: two pages
        page(p, QRectF(2, 2, 12, 15));
        page(p, QRectF(9, 7, 12, 15));
        break;
    case 10: { // control centre: a gear
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(110, 110, 120));
        for (int i = 0; i < 8; ++i) {
            p.save();
            p.translate(12, 12);
            p.rotate(i * 45);
            p.drawRect(QRectF(-2, -11, 4, 5));
            p.restore();
        }
        p.drawEllipse(QRectF(4, 4, 16, 16));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(9, 9, 6, 6));
        break;
    }
    case 14: // calendar sheet
        p.setPen(QPen(kInk, 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2, 3, 20, 18));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 40, 40));
        p.drawRect(QRectF(2.5, 3.5, 19, 5));
        p.setBrush(kInk);
        for (int y = 11; y <= 17; y += 3)
            for (int x = 4; x <= 18; x += 4)
                p.drawRect(QRectF(x, y, 2, 2));
        break;
    case 15: // symbols: the eye picture of the suite
    {
        // The painter is scaled to the target's device pixels: the file variant that fits them.
        const QSize pixels = p.transform().mapRect(QRectF(0, 0, 24, 24)).size().toSize();
        const QPixmap eye = suitePicture(QStringLiteral(":/qav/eye.png")).pixmap(pixels, 1.0);
        p.drawPixmap(QRectF(0, 0, 24, 24), eye, QRectF(eye.rect()));
        break;
    }
    case 16: // collector: a page with a pencil
        page(p, QRectF(3, 2, 14, 19));
        p.setPen(QPen(QColor(200, 120, 20), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(11, 19), QPointF(21, 7));
        break;
    case 17: // export: a page with an arrow leaving it
        page(p, QRectF(2, 2, 13, 19));
        p.setPen(QPen(QColor(30, 150, 60), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(9, 12), QPointF(21, 12));
        p.drawLine(QPointF(17, 8), QPointF(21, 12));
        p.drawLine(QPointF(17, 16), QPointF(21, 12));
        break;
    case 18: // search: a magnifying glass
        p.setPen(QPen(kInk, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(14, 14), QPointF(21, 21));
        p.setPen(QPen(kInk, 2));
        p.setBrush(QColor(200, 225, 255));
        p.drawEllipse(QRectF(3, 3, 12, 12));
        break;
    case 19: { // add a collection: a folder with a plus
        p.setPen(QPen(kInk, 1));
        p.setBrush(QColor(240, 200, 90));
        QPainterPath path;
        path.moveTo(1, 6);
        path.lineTo(8, 6);
        path.lineTo(10, 8);
        path.lineTo(19, 8);
        path.lineTo(19, 20);
        path.lineTo(1, 20);
        path.closeSubpath();
        p.drawPath(path);
        p.setPen(QPen(QColor(30, 150, 60), 3, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(18, 2), QPointF(18, 12));
        p.drawLine(QPointF(13, 7), QPointF(23, 7));
        break;
    }
    case 20: // save under a new name: a disk with a pencil
        disk(p);
        p.setPen(QPen(QColor(200, 120, 20), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(12, 21), QPointF(22, 9));
        break;
    case 21: // save: a disk
        disk(p);
        break;
    case 22: // new collection: an empty page with a star
        p.setPen(QPen(kInk, 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4, 3, 15, 19));
        p.setPen(QPen(QColor(230, 170, 0), 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(18, 1), QPointF(18, 9));
        p.drawLine(QPointF(14, 5), QPointF(22, 5));
        p.drawLine(QPointF(15, 2), QPointF(21, 8));
        p.drawLine(QPointF(21, 2), QPointF(15, 8));
        break;
    case 23: // start the output: a list with a bell
        page(p, QRectF(2, 2, 14, 19));
        p.setPen(QPen(kInk, 1));
        p.setBrush(QColor(250, 200, 30));
        p.drawChord(QRectF(10, 8, 12, 14), 0, 180 * 16);
        p.drawRect(QRectF(10, 15, 12, 2));
        p.setBrush(kInk);
        p.drawEllipse(QRectF(15, 17, 3, 3));
        break;
    case 24: sortPicture(p, false, true); break;
    case 25: sortPicture(p, false, false); break;
    case 26: sortPicture(p, true, true); break;
    case 27: sortPicture(p, true, false); break;
    case 28: // address-book and calendar server: two stacked units with their lights
        p.setPen(QPen(kInk, 1));
        for (double y : {3.0, 12.0}) {
            p.setBrush(QColor(150, 160, 175));
            p.drawRoundedRect(QRectF(3, y, 18, 8), 1.5, 1.5);
            p.setBrush(QColor(40, 190, 60));
            p.drawEllipse(QRectF(16, y + 2.5, 3, 3));
            p.drawLine(QPointF(6, y + 4), QPointF(12, y + 4));
        }
        break;
    case 29: // stop a server call: a red disc with a white bar
        p.setPen(QPen(QColor(120, 0, 0), 1));
        p.setBrush(QColor(210, 30, 30));
        p.drawEllipse(QRectF(3, 3, 18, 18));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(7, 10.5, 10, 3));
        break;
    default: break;
    }
}

// On a dark scheme the pictures' dark strokes would vanish into the background: every
// shape gets an outline in the scheme's text colour, as wide as a stroke of the 24-pixel
// design, so its form stays visible on dark and light backgrounds alike.
QPixmap outlinedForDarkSchemes(const QPixmap &pm)
{
    if (pm.isNull() || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return pm;
    const QPalette palette = QApplication::palette();
    if (!isDarkPalette(palette))
        return pm;
    const QImage src = pm.toImage().convertToFormat(QImage::Format_ARGB32);
    const int w = src.width();
    const int h = src.height();
    const int r = std::max(1, int(std::lround(std::min(w, h) / 24.0)));
    QImage out(w, h, QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    const QRgb ink = palette.color(QPalette::Active, QPalette::WindowText).rgb() | 0xff000000u;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool near = false;
            for (int dy = -r; dy <= r && !near; ++dy)
                for (int dx = -r; dx <= r && !near; ++dx) {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    near = nx >= 0 && ny >= 0 && nx < w && ny < h && qAlpha(src.pixel(nx, ny)) >= 96;
                }
            if (near)
                out.setPixel(x, y, ink);
        }
    QPainter p(&out);
    p.drawImage(0, 0, src);
    p.end();
    QPixmap result = QPixmap::fromImage(out);
    result.setDevicePixelRatio(pm.devicePixelRatio());
    return result;
}

// What the suite's pictures share: Qt asks for a size in device pixels (with the screen's
// scale), the picture is made for exactly that size, and a disabled or active look comes
// from the style as for any other icon.
class SuiteIcon : public QIconEngine {
public:
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, scaledPixmap(rect.size() * dpr, mode, state, dpr));
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        const QSize logical = actualSize((QSizeF(size) / qMax(scale, 1.0)).toSize(), mode, QIcon::Off);
        const QSize pixels = (QSizeF(logical) * qMax(scale, 1.0)).toSize().boundedTo(size);
        if (pixels.isEmpty())
            return {};
        QPixmap pm = outlinedForDarkSchemes(make(pixels));
        if (mode != QIcon::Normal && qobject_cast<QApplication *>(QCoreApplication::instance())) {
            QStyleOption option;
            option.palette = QApplication::palette();
            pm = QApplication::style()->generatedIconPixmap(mode, pm, &option);
        }
        return pm;
    }

protected:
    virtual QPixmap make(const QSize &pixels) = 0;
};

// Draws a tool bar picture afresh in every size asked for, so a toolbar on a screen at 150 %
// or 200 % gets it sharp in its own device pixels instead of a blown-up 24-pixel copy.
class DrawnPicture final : public SuiteIcon {
public:
    explicit DrawnPicture(int number) : m_number(number) {}

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const int side = qMin(size.width(), size.height());
        return {side, side};
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {QSize(24, 24), QSize(48, 48)}; }
    QIconEngine *clone() const override { return new DrawnPicture(m_number); }
    QString key() const override { return QStringLiteral("qav-drawn"); }

protected:
    QPixmap make(const QSize &pixels) override
    {
        const int side = qMin(pixels.width(), pixels.height());
        QPixmap pm(side, side);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.scale(side / 24.0, side / 24.0);
        draw(p, m_number);
        p.end();
        return pm;
    }

private:
    int m_number;
};

// A picture file with its twice-as-large variant (NAME@2x.png): never shown larger than the
// small file's size (as QIcon does with files), and made from the smallest file that covers
// the device pixels asked for, so 150 % shrinks the large one instead of blowing up the small.
class FilePicture final : public SuiteIcon {
public:
    explicit FilePicture(const QString &resource)
    {
        QString twice = resource;
        twice.insert(twice.lastIndexOf(QLatin1Char('.')), QStringLiteral("@2x"));
        for (const QString &file : {resource, twice}) {
            const QPixmap pm(file);
            if (!pm.isNull())
                m_files << pm;
        }
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        if (m_files.isEmpty())
            return {};
        QSize natural = m_files.first().size();
        if (natural.width() > size.width() || natural.height() > size.height())
            natural.scale(size, Qt::KeepAspectRatio);
        return natural;
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (const QPixmap &pm : m_files)
            sizes << pm.size();
        return sizes;
    }
    bool isNull() override { return m_files.isEmpty(); }
    QIconEngine *clone() const override { return new FilePicture(*this); }
    QString key() const override { return QStringLiteral("qav-file"); }

protected:
    QPixmap make(const QSize &pixels) override
    {
        QPixmap chosen;
        for (const QPixmap &pm : m_files) {
            chosen = pm;
            if (pm.width() >= pixels.width() && pm.height() >= pixels.height())
                break;
        }
        if (chosen.isNull() || chosen.size() == pixels)
            return chosen;
        return chosen.scaled(pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }

private:
    QList<QPixmap> m_files;
};
} // namespace

QIcon toolbarPicture(int number)
{
    return QIcon(new DrawnPicture(number));
}

QIcon suitePicture(const QString &resource)
{
    return QIcon(new FilePicture(resource));
}

} // namespace qav
