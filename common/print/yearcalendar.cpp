/*
 * Lays out and paints a one-year anniversary calendar on a paged device. The constructor files
 * each entry's item under its month and day in a fixed 12×31 table, which itemsOn reads. print
 * then paints either twelve month pages through paintMonth or one year page through paintYear.
 * Both forms begin with paintFrame, which draws the heading, the sub line and the page number, and
 * returns the vertical band left for content. Day rows and month boxes flow their items into a
 * fixed number of lines and end with a count of the items that did not fit.
 */
#include "print/yearcalendar.h"

#include "core/dates.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>

namespace qav::print {

namespace {

const QColor kRule(0xA0, 0xA0, 0xA0);
const QColor kWeekend(0xEC, 0xEC, 0xEC);
const QColor kBand(0xDD, 0xDD, 0xDD);

// The page's heading (a large first line and the collection under it) and its page number.
struct Frame {
    QFont title, sub, body;
    double top = 0;    // where the page's content starts
    double bottom = 0; // where it ends
};

// The title font is scaledFont with factor 2.0; the sub line and the page number use the body
// font. Example with a title lineSpacing of 40, a body lineSpacing of 20, a sub line and a height
// of 1000: y becomes 60, top is 70, and bottom is 1000 - 36 = 964. That bottom keeps the content
// clear of the page number line.
Frame paintFrame(QPainter &painter, QPagedPaintDevice &device, const QFont &font, const QString &heading,
                 const QString &sub, int page, int pages)
{
    Frame f;
    f.body = font;
    f.title = scaledFont(font, 2.0, true);
    f.sub = font;
    const double width = device.width(), height = device.height();
    const QFontMetricsF title(f.title, &device), body(f.body, &device);
    painter.setPen(Qt::black);
    painter.setFont(f.title);
    painter.drawText(QRectF(0, 0, width, title.lineSpacing()),
                     int(Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextSingleLine,
                     fittedText(heading, f.title, &device, width));
    double y = title.lineSpacing();
    // An empty sub line takes no space, so the content moves up by one body line.
    if (!sub.isEmpty()) {
        painter.setFont(f.sub);
        painter.drawText(QRectF(0, y, width, body.lineSpacing()),
                         int(Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextSingleLine,
                         fittedText(sub, f.sub, &device, width));
        y += body.lineSpacing();
    }
    f.top = y + body.lineSpacing() * 0.5;
    painter.setFont(f.body);
    painter.drawText(QRectF(0, height - body.lineSpacing(), width, body.lineSpacing()),
                     int(Qt::AlignHCenter | Qt::AlignBottom) | Qt::TextSingleLine, pageNumberText(page, pages));
    f.bottom = height - body.lineSpacing() * 1.8;
    return f;
}

// The tail that follows the items that were not drawn, with their count; for example, 3 gives "+3
// weitere".
QString moreText(int count)
{
    return QStringLiteral("+%1 weitere").arg(count);
}

} // namespace

YearCalendar::YearCalendar(CalendarDocument document) : m_document(std::move(document))
{
    // A font sized in pixels reports a point size of -1, so it falls back to 10 pt here.
    if (m_document.font.pointSizeF() <= 0)
        m_document.font.setPointSizeF(10);
    for (const CalendarEntry &e : m_document.entries) {
        // An entry is skipped if its date is invalid, if it is dimmed while dimmed rows are left
        // out, or if anniversaryIn gives no valid day in the year. Appending in list order keeps
        // the collection's order within each day.
        if (!e.date.isValid() || (e.dimmed && m_document.dimmed == DimmedRows::LeftOut))
            continue;
        const QDate day = e.date.anniversaryIn(m_document.year);
        if (!day.isValid())
            continue;
        Item item{e.name, e.symbol, e.dimmed};
        // The age is added only when ageIn gives one and it is at least 1, so an entry in its
        // first year shows its name alone; an age of 5 gives "Name (5)".
        if (const std::optional<int> age = e.date.ageIn(m_document.year); age && *age >= 1)
            item.text += QStringLiteral(" (%1)").arg(*age);
        // A valid QDate keeps month 1–12 and day 1–31, which map onto the zero-based table.
        m_days[day.month() - 1][day.day() - 1].append(item);
    }
}

const QList<YearCalendar::Item> &YearCalendar::itemsOn(int month, int day) const
{
    static const QList<Item> none;
    // Out-of-range arguments get a shared empty list instead of an index past the table; a day
    // such as 30 February is in range and simply holds nothing.
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return none;
    return m_days[month - 1][day - 1];
}

QPageLayout::Orientation YearCalendar::orientation(CalendarForm form)
{
    return form == CalendarForm::YearPage ? QPageLayout::Landscape : QPageLayout::Portrait;
}

int YearCalendar::print(QPagedPaintDevice &device) const
{
    QPainter painter;
    // Both failure paths return 0, and the painter is ended on each path that began it.
    if (!painter.begin(&device))
        return 0;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    int pages = 1;
    if (m_document.form == CalendarForm::YearPage) {
        paintYear(painter, device);
    } else {
        pages = 12;
        for (int month = 1; month <= 12; ++month)
            if (!paintMonth(painter, device, month)) {
                painter.end();
                return 0;
            }
    }
    painter.end();
    return pages;
}

bool YearCalendar::paintMonth(QPainter &painter, QPagedPaintDevice &device, int month) const
{
    // The first month uses the page the painter began on; each later month needs a new page, and a
    // refusal fails the whole print.
    if (month > 1 && !device.newPage())
        return false;
    const DateNames &names = DateNames::german();
    const Frame frame = paintFrame(painter, device, m_document.font,
                                   names.monthName(month, true) + QLatin1Char(' ') + QString::number(m_document.year),
                                   m_document.collection, month, 12);
    const double width = device.width();
    // Every page gets 31 rows whatever the month's length; for a band from 70 to 964, rowH is 894
    // / 31 ≈ 28.8.
    const double rowH = (frame.bottom - frame.top) / 31.0;
    // Every month has 31 lines of the same height, so the pages look alike; the text is made
    // smaller only where a line would not hold it.
    QFont body = m_document.font;
    // The size shrinks in 10% steps, 10 pt then 9 then 8.1, until a line takes at most 92% of a
    // row or the size is 4 pt or less.
    while (QFontMetricsF(body, &device).lineSpacing() > rowH * 0.92 && body.pointSizeF() > 4)
        body.setPointSizeF(body.pointSizeF() * 0.9);
    const QFont bold = scaledFont(body, 1.0, true);
    const QFontMetricsF metrics(body, &device), boldMetrics(bold, &device);
    const double ls = metrics.lineSpacing();
    // The count of text lines in 92% of a row is at least 1, even when the smallest font is still
    // too tall.
    const int lines = std::max(1, int(rowH * 0.92 / ls));
    const double pad = metrics.averageCharWidth() * 0.6;
    const double dayNumberW = boldMetrics.horizontalAdvance(QStringLiteral("00"));
    // The column holds the day number right-aligned in a slot as wide as "00", then the weekday
    // name in space sized by "Mi", then padding; entries start one pad after it.
    const double dayW = pad + dayNumberW + pad + metrics.horizontalAdvance(QStringLiteral("Mi")) + 2 * pad;
    const double icon = metrics.ascent();
    const double iconGap = pad;
    const double sep = metrics.horizontalAdvance(QStringLiteral("    "));
    const double areaX = dayW + pad, areaW = width - areaX - pad;
    // The rule is at least one device unit and grows with resolution; at 600 dpi it is 2.
    const double hairline = std::max(1.0, device.logicalDpiY() / 300.0);

    const QDate first(m_document.year, month, 1);
    for (int day = 1; day <= first.daysInMonth(); ++day) {
        const double top = frame.top + (day - 1) * rowH;
        const QDate date(m_document.year, month, day);
        // Days 6 and 7 of Qt's week are Saturday and Sunday. The fill comes before the rule and
        // the text so that they draw over it.
        if (date.dayOfWeek() >= 6)
            painter.fillRect(QRectF(0, top, width, rowH), kWeekend);
        painter.fillRect(QRectF(0, top + rowH - hairline, width, hairline), kRule);
        painter.setPen(Qt::black);
        painter.setFont(bold);
        painter.drawText(QRectF(pad, top, dayNumberW, rowH), int(Qt::AlignRight | Qt::AlignVCenter),
                         QString::number(day));
        painter.setFont(body);
        painter.drawText(QRectF(pad + dayNumberW + pad, top, dayW, rowH), int(Qt::AlignLeft | Qt::AlignVCenter),
                         names.dayName(date.dayOfWeek(), false));

        // The day's entries flow along its lines; what does not fit is counted at the end.
        struct Placed {
            const Item *item;
            double x;
            int line;
            QString text;
        };
        const QList<Item> &items = itemsOn(month, day);
        QList<Placed> placed;
        int line = 0;
        double x = 0;
        for (const Item &item : items) {
            const double w = icon + iconGap + metrics.horizontalAdvance(item.text);
            // An item that would pass areaW starts a new line, unless it is first on its line;
            // then it stays, and its text is fitted to the width left.
            if (x > 0 && x + sep + w > areaW) {
                ++line;
                x = 0;
            }
            // Items that fall beyond the last line are not placed; the tail below counts them.
            if (line >= lines)
                break;
            const double start = x > 0 ? x + sep : 0;
            const QString text = fittedText(item.text, body, &device, areaW - start - icon - iconGap);
            placed.append({&item, start, line, text});
            x = start + icon + iconGap + metrics.horizontalAdvance(text);
        }
        QString more;
        double moreX = 0;
        if (placed.size() < items.size()) {
            for (;;) {
                more = moreText(int(items.size() - placed.size()));
                const double moreW = metrics.horizontalAdvance(more);
                const Placed &last = placed.last();
                const double end = last.x + icon + iconGap + metrics.horizontalAdvance(last.text);
                if (end + sep + moreW <= areaW) {
                    moreX = end + sep;
                    break;
                }
                const bool alone = placed.size() == 1 || placed[placed.size() - 2].line != last.line;
                if (alone) {
                    Placed &cut = placed.last();
                    cut.text = fittedText(cut.item->text, body, &device,
                                          std::max(0.0, areaW - cut.x - icon - iconGap - sep - moreW));
                    moreX = cut.x + icon + iconGap + metrics.horizontalAdvance(cut.text) + sep;
                    break;
                }
                placed.removeLast();
            }
        }
        const int used = placed.isEmpty() ? 1 : placed.last().line + 1;
        // The used lines are centred in the row; two lines of 12 in a row of 28.8 start 2.4 below
        // its top.
        const double blockTop = top + (rowH - used * ls) / 2;
        for (const Placed &p : placed) {
            const double y = blockTop + p.line * ls;
            paintSymbol(painter, QRectF(areaX + p.x, y + (ls - icon) / 2, icon, icon), p.item->symbol, p.item->dimmed);
            painter.setPen(p.item->dimmed ? dimmedColour() : QColor(Qt::black));
            painter.drawText(QRectF(areaX + p.x + icon + iconGap, y, areaW, ls),
                             int(Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextSingleLine, p.text);
        }
        if (!more.isEmpty()) {
            painter.setPen(Qt::black);
            // The tail shares the last used line, at the x worked out above.
            painter.drawText(QRectF(areaX + moreX, blockTop + (used - 1) * ls, areaW, ls),
                             int(Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextSingleLine, more);
        }
    }
    painter.fillRect(QRectF(0, frame.top, width, hairline), kRule);
    // The vertical rule beside the day column runs only over the month's real days.
    painter.fillRect(QRectF(dayW, frame.top, hairline, first.daysInMonth() * rowH), kRule);
    return true;
}

void YearCalendar::paintYear(QPainter &painter, QPagedPaintDevice &device) const
{
    const DateNames &names = DateNames::german();
    const Frame frame =
        paintFrame(painter, device, m_document.font, QStringLiteral("Jahreskalender %1").arg(m_document.year),
                   m_document.collection, 1, 1);
    const double width = device.width();
    const QFontMetricsF frameMetrics(frame.body, &device);
    const double gutter = frameMetrics.lineSpacing() * 0.6;
    // Four columns and three rows of boxes; for a width of 1400 and a gutter of 12, boxW is (1400
    // - 36) / 4 = 341.
    const double boxW = (width - 3 * gutter) / 4, boxH = (frame.bottom - frame.top - 2 * gutter) / 3;

    // most is the greatest number of items any single month holds; that month sets the text size
    // for all boxes.
    int most = 0;
    for (int month = 1; month <= 12; ++month) {
        int count = 0;
        for (int day = 1; day <= 31; ++day)
            count += int(itemsOn(month, day).size());
        most = std::max(most, count);
    }
    // The largest text (at most the document's size and 9 pt) at which the fullest month fits.
    QFont body = m_document.font;
    body.setPointSizeF(std::min(body.pointSizeF(), 9.0));
    // The lines a box holds below its header band (1.3 bold lines) and a margin of 0.3 lines, at
    // least 1.
    auto linesAt = [&](const QFont &f) {
        const QFontMetricsF fm(scaledFont(f, 1.0, true), &device);
        const double header = fm.lineSpacing() * 1.3;
        return std::max(1, int((boxH - header - fm.lineSpacing() * 0.3) / QFontMetricsF(f, &device).lineSpacing()));
    };
    // The size shrinks in 7% steps until the fullest month fits or the size is 5.5 pt or less. A
    // month that still overflows ends with the tail.
    while (linesAt(body) < most && body.pointSizeF() > 5.5)
        body.setPointSizeF(body.pointSizeF() * 0.93);
    const QFont bold = scaledFont(body, 1.0, true);
    const QFontMetricsF metrics(body, &device), boldMetrics(bold, &device);
    const double ls = metrics.lineSpacing();
    const double header = boldMetrics.lineSpacing() * 1.3;
    const int lines = linesAt(body);
    const double pad = metrics.averageCharWidth() * 0.6;
    const double dayW = boldMetrics.horizontalAdvance(QStringLiteral("00.")) + pad;
    const double icon = metrics.ascent();
    const double iconGap = pad;
    const double hairline = std::max(1.0, device.logicalDpiY() / 300.0);

    for (int month = 1; month <= 12; ++month) {
        const double left = ((month - 1) % 4) * (boxW + gutter);
        // Months 1–4 fill the top row; month 6 lands in column 1 of row 1.
        const double top = frame.top + ((month - 1) / 4) * (boxH + gutter);
        const QRectF box(left, top, boxW, boxH);
        painter.fillRect(QRectF(left, top, boxW, header), kBand);
        painter.setPen(Qt::black);
        painter.setFont(bold);
        painter.drawText(QRectF(left + pad, top, boxW - 2 * pad, header), int(Qt::AlignLeft | Qt::AlignVCenter),
                         names.monthName(month, true));
        painter.setPen(QPen(kRule, hairline));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(box);

        struct Line {
            int day;
            const Item *item;
        };
        QList<Line> entries;
        for (int day = 1; day <= 31; ++day)
            for (const Item &item : itemsOn(month, day))
                entries.append({day, &item});
        // On overflow, one line is kept for the tail; 10 entries in 8 lines show 7 and then "+3
        // weitere".
        const qsizetype shown = entries.size() > lines ? lines - 1 : entries.size();
        double y = top + header + ls * 0.15;
        int lastDay = 0;
        const double textX = left + pad + dayW + icon + iconGap;
        const double textW = boxW - (textX - left) - pad;
        for (qsizetype i = 0; i < shown; ++i, y += ls) {
            const Line &l = entries[i];
            // The day number is drawn only beside the first item of each day.
            if (l.day != lastDay) {
                painter.setPen(Qt::black);
                painter.setFont(bold);
                painter.drawText(QRectF(left + pad, y, dayW - pad, ls), int(Qt::AlignRight | Qt::AlignVCenter),
                                 QString::number(l.day) + QLatin1Char('.'));
                lastDay = l.day;
            }
            paintSymbol(painter, QRectF(left + pad + dayW, y + (ls - icon) / 2, icon, icon), l.item->symbol,
                        l.item->dimmed);
            painter.setFont(body);
            painter.setPen(l.item->dimmed ? dimmedColour() : QColor(Qt::black));
            painter.drawText(QRectF(textX, y, textW, ls), int(Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextSingleLine,
                             fittedText(l.item->text, body, &device, textW));
        }
        // The tail goes on the line right after the last shown entry, since the loop has already
        // moved y past it.
        if (shown < entries.size()) {
            painter.setPen(Qt::black);
            painter.setFont(body);
            painter.drawText(QRectF(textX, y, textW, ls), int(Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextSingleLine,
                             moreText(int(entries.size() - shown)));
        }
    }
}

} // namespace qav::print
