/*
 * Draws the output toolbars' icons with QPainter onto a transparent 24×24 pixmap, choosing the
 * picture by number. page is the shared ruled-sheet motif used by pictures 8, 9 and 16. Picture 15
 * draws a resource image rather than shapes. Numbers without a case, such as 11 to 13, return a
 * fully transparent icon.
 */
#include "toolbarpictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace qav {

namespace {
const QColor kInk(40, 40, 40);
const QColor kBlue(30, 90, 200);

// A white sheet with an ink border, ruled in blue every 2.5 px from 3 px below the top until 1 px
// above the bottom, and inset 2 px at the sides. For QRectF(4, 2, 16, 20) the rules lie at y = 5,
// 7.5 … 20, seven in all.
void page(QPainter &p, const QRectF &r)
{
    p.setPen(QPen(kInk, 1));
    p.setBrush(Qt::white);
    p.drawRect(r);
    p.setPen(QPen(kBlue, 1));
    for (qreal y = r.top() + 3; y < r.bottom() - 1; y += 2.5)
        p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
}

void draw(QPainter &p, int n)
{
    // Coordinates are pixels on the 24×24 grid. Antialiasing keeps the half-pixel rules and the
    // star edges smooth.
    p.setRenderHint(QPainter::Antialiasing, true);
    switch (n) {
    case 1: // report: a header row and lines
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawRect(QRectF(2, 2, 20, 4));
        p.setBrush(kInk);
        // Three lines, at y = 9, 14 and 19, below the blue header.
        for (int y = 9; y <= 19; y += 5)
            p.drawRect(QRectF(2, y, 20, 2));
        break;
    case 2: // small pictures in a column
        // Three rows, at y = 3, 10 and 17, each a square and a line beside it.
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
        // Four 9×9 squares at x and y positions 2 and 13, forming a 2×2 grid.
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
        // The text box is shifted up 2 px so the letter clears the red bar at y = 19..22.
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
        // Ten points, 36° apart, starting straight up, alternate between radius 6 (tips) and 2.5
        // (notches) around 12,12.
        for (int i = 0; i < 10; ++i) {
            const qreal r = i % 2 ? 2.5 : 6;
            const qreal a = -M_PI / 2 + i * M_PI / 5;
            const QPointF pt(12 + r * std::cos(a), 12 + r * std::sin(a));
            // The first point starts the path; each later one adds a line.
            i ? star.lineTo(pt) : star.moveTo(pt);
        }
        star.closeSubpath();
        p.drawPath(star);
        break;
    }
    case 9: // copy: two pages
        page(p, QRectF(2, 2, 12, 15));
        // The second sheet is drawn later, so it covers part of the first.
        page(p, QRectF(9, 7, 12, 15));
        break;
    case 10: { // control centre: a gear
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(110, 110, 120));
        // save and restore make every tooth start from the unrotated painter. Each tooth is turned
        // a further 45° about the centre and reaches from 11 to 6 px out, beyond the 8 px body.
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
        // Rows at y = 11, 14 and 17 and columns at x = 4, 8, 12 and 16 give 12 day squares under
        // the red band.
        for (int y = 11; y <= 17; y += 3)
            for (int x = 4; x <= 18; x += 4)
                p.drawRect(QRectF(x, y, 2, 2));
        break;
    case 15: // symbols: the eye picture of the suite
        p.drawPixmap(QRect(0, 0, 24, 24), QPixmap(QStringLiteral(":/qav/eye.png")));
        break;
    case 16: // collector: a page with a pencil
        page(p, QRectF(3, 2, 14, 19));
        p.setPen(QPen(QColor(200, 120, 20), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(11, 19), QPointF(21, 7));
        break;
    default: break;
    }
}
} // namespace

QIcon toolbarPicture(int number)
{
    QPixmap pm(24, 24);
    // The transparent fill keeps undrawn areas, and unknown numbers, see-through.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    draw(p, number);
    // Painting is ended before the pixmap is handed to QIcon.
    p.end();
    return QIcon(pm);
}

} // namespace qav
