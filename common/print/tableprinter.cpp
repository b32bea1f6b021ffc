/*
 * Lays out and paints a TableDocument on any paged device. layout picks the font, column widths,
 * rows per page and page count from the device's size; print calls layout again and derives
 * Metrics from the chosen font, so both depend on metricsFor giving the same heights for the same
 * font. printedRows decides which rows count for both.
 */
#include "print/tableprinter.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <numeric>

namespace qav::print {

namespace {

// Room of the page parts, from the rows' font.
struct Metrics {
    QFont body, bold, title;
    double line = 0;     // the rows' line spacing
    double pad = 0;      // room left and right of a cell's text
    double headingH = 0; // heading lines with the gap below them
    double columnsH = 0; // the column headings with their rule
    double footerH = 0;  // the page number line with the gap above it
};

// Every height derives from the rows' font: with a body line spacing of 10 units, a row is 13, the
// column headings 15, the footer 18, and two heading lines take the title's spacing plus 10 plus a
// gap of 6.
Metrics metricsFor(const TableDocument &doc, const QFont &font, QPagedPaintDevice *device)
{
    Metrics m;
    m.body = font;
    m.bold = scaledFont(font, 1.0, true);
    m.title = scaledFont(font, 1.3, true);
    const QFontMetricsF body(m.body, device), title(m.title, device);
    m.line = body.lineSpacing() * 1.3;
    m.pad = body.averageCharWidth();
    for (int i = 0; i < doc.heading.size(); ++i)
        m.headingH += i == 0 ? title.lineSpacing() : body.lineSpacing();
    // The gap below the heading is reserved only when there is a heading; print adds the same gap
    // under the same condition.
    if (!doc.heading.isEmpty())
        m.headingH += body.lineSpacing() * 0.6;
    m.columnsH = m.line + body.lineSpacing() * 0.2;
    m.footerH = body.lineSpacing() * 1.8;
    return m;
}

} // namespace

TablePrinter::TablePrinter(TableDocument document) : m_document(std::move(document))
{
    // A pixel-sized or unset font gets 10 points, so the shrinking steps in layout have a point
    // size to scale.
    if (m_document.font.pointSizeF() <= 0)
        m_document.font.setPointSizeF(10);
}

QList<const TableRow *> TablePrinter::printedRows() const
{
    // The pointers point into m_document's rows, so a list must not outlive this printer.
    QList<const TableRow *> rows;
    rows.reserve(m_document.rows.size());
    for (const TableRow &row : m_document.rows)
        if (!(row.dimmed && m_document.dimmed == DimmedRows::LeftOut))
            rows.append(&row);
    return rows;
}

TablePrinter::Layout TablePrinter::layout(QPagedPaintDevice &device) const
{
    Layout l;
    const double width = device.width(), height = device.height();
    const QList<const TableRow *> rows = printedRows();
    const qsizetype n = m_document.columns.size();
    // Each column as wide as its widest text (and its heading).
    auto naturalWidths = [&](const QFont &font) {
        const Metrics m = metricsFor(m_document, font, &device);
        const QFontMetricsF body(m.body, &device), bold(m.bold, &device);
        QList<double> natural(n, 0.0);
        for (qsizetype c = 0; c < n; ++c)
            natural[c] = bold.horizontalAdvance(m_document.columns[c].heading);
        // Cells beyond the column count are ignored; a row with fewer cells leaves the rest at
        // their heading width.
        for (const TableRow *row : rows)
            for (qsizetype c = 0; c < n && c < row->cells.size(); ++c)
                natural[c] = std::max(natural[c], body.horizontalAdvance(row->cells[c]));
        for (qsizetype c = 0; c < n; ++c)
            natural[c] += 2 * m.pad + (c == 0 && m_document.symbols ? m.line : 0);
        return natural;
    };
    // Columns that do not fit side by side make the text smaller, down to kSmallestPoints
    // (a long text, which is cut anyway, counts with at most a third of the page).
    QFont font = m_document.font;
    QList<double> natural = naturalWidths(font);
    auto wanted = [&] {
        double sum = 0;
        for (double w : natural)
            sum += std::min(w, width / 3);
        return sum;
    };
    // The floor is kSmallestPoints unless the font is already smaller; then the font never
    // shrinks.
    const double smallest = std::min(font.pointSizeF(), kSmallestPoints);
    // Text does not shrink quite in proportion to its size (hinting): a few more steps.
    for (int step = 0; step < 4 && wanted() > width && font.pointSizeF() > smallest; ++step) {
        // The first step scales by the ratio with 2% slack (page 1000, wanted 1250 gives 0.784);
        // later steps take 5% each, at most four steps in all.
        const double factor = step == 0 ? width / wanted() * 0.98 : 0.95;
        font.setPointSizeF(std::max(smallest, font.pointSizeF() * factor));
        natural = naturalWidths(font);
    }
    // A font too large for a single row on the page is made smaller until one fits.
    Metrics m = metricsFor(m_document, font, &device);
    // Stops at 4 points even if one row still does not fit.
    while (m.headingH + m.columnsH + m.footerH + m.line > height && font.pointSizeF() > 4) {
        font.setPointSizeF(font.pointSizeF() * 0.9);
        m = metricsFor(m_document, font, &device);
        natural = naturalWidths(font);
    }
    l.font = font;
    l.rowHeight = m.line;
    // Whole rows only, and at least one: 850 units free with rows of 26 gives 32 rows.
    l.rowsPerPage = std::max(1, int((height - m.headingH - m.columnsH - m.footerH) / m.line));
    // Rounded up, with at least one page even for no rows: 100 rows at 32 per page give 4 pages.
    l.pages = std::max<qsizetype>(1, (rows.size() + l.rowsPerPage - 1) / l.rowsPerPage);

    // When the columns still do not fit, the widest ones give up room until they do (the
    // narrow ones keep theirs), and their texts are cut.
    l.widths = natural;
    if (std::accumulate(natural.begin(), natural.end(), 0.0) > width && n > 0) {
        QList<double> sorted = natural;
        std::sort(sorted.begin(), sorted.end());
        // Walking from the narrowest, a column that fits an even share of the width still free
        // keeps its width; the first one that does not sets the cap to that share. Page 900,
        // widths 100, 200, 500, 600: shares 225, 266.7, 300, so the widths become 100, 200, 300,
        // 300.
        double cap = width / double(n), used = 0;
        for (qsizetype i = 0; i < n; ++i) {
            const double even = (width - used) / double(n - i);
            if (sorted[i] > even) {
                cap = even;
                break;
            }
            used += sorted[i];
            cap = sorted[i];
        }
        for (qsizetype c = 0; c < n; ++c)
            l.widths[c] = std::min(natural[c], cap);
    }
    return l;
}

int TablePrinter::print(QPagedPaintDevice &device) const
{
    const Layout l = layout(device);
    // Same font as layout chose, so the heights below match those the rows per page were counted
    // with.
    const Metrics m = metricsFor(m_document, l.font, &device);
    const QList<const TableRow *> rows = printedRows();
    const double width = device.width(), height = device.height();
    const QFontMetricsF body(m.body, &device), titleMetrics(m.title, &device);
    const QColor rule(0x60, 0x60, 0x60), band(0xF0, 0xF0, 0xF0);
    // At least one device unit; at 600 dpi it is 3.
    const double hairline = std::max(1.0, device.logicalDpiY() / 200.0);

    QPainter painter;
    // A device that cannot be painted on gives 0, as print promises.
    if (!painter.begin(&device))
        return 0;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const qsizetype n = m_document.columns.size();
    auto paintCells = [&](double top, const QStringList &cells, const QFont &font, int symbol, bool dimmed,
                          bool heading) {
        double x = 0;
        painter.setFont(font);
        painter.setPen(dimmed ? dimmedColour() : QColor(Qt::black));
        for (qsizetype c = 0; c < n; ++c) {
            const double w = l.widths[c];
            double textX = x + m.pad, textW = w - 2 * m.pad;
            // Body rows draw the symbol; the heading is shifted by the same room so it lines up
            // with the text below.
            if (c == 0 && m_document.symbols) {
                if (!heading) {
                    const double side = body.height() * 0.95;
                    paintSymbol(painter, QRectF(x + m.pad, top + (m.line - side) / 2, side, side), symbol, dimmed);
                }
                textX += m.line;
                textW -= m.line;
            }
            // cells.value gives an empty text for a missing cell.
            const QString text = fittedText(cells.value(c), font, &device, textW);
            const Qt::Alignment align = m_document.columns[c].alignment;
            painter.drawText(QRectF(textX, top, std::max(0.0, textW), m.line),
                             int(align | Qt::AlignVCenter) | Qt::TextSingleLine, text);
            x += w;
        }
    };

    for (int page = 0; page < l.pages; ++page) {
        // Every page but the first starts with newPage; its failure ends painting and gives 0.
        if (page > 0 && !device.newPage()) {
            painter.end();
            return 0;
        }
        double y = 0;
        painter.setPen(Qt::black);
        for (int i = 0; i < m_document.heading.size(); ++i) {
            const QFont &f = i == 0 ? m.title : m.body;
            const double h = i == 0 ? titleMetrics.lineSpacing() : body.lineSpacing();
            painter.setFont(f);
            painter.drawText(QRectF(0, y, width, h), int(Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextSingleLine,
                             fittedText(m_document.heading[i], f, &device, width));
            y += h;
        }
        if (!m_document.heading.isEmpty())
            y += body.lineSpacing() * 0.6;
        QStringList headings;
        for (const TableColumn &c : m_document.columns)
            headings.append(c.heading);
        paintCells(y, headings, m.bold, 0, false, true);
        y += m.line;
        painter.fillRect(QRectF(0, y, width, hairline * 2), rule);
        // The rows start at the fixed height layout reserved, not the running y, so each page's
        // rows sit where rowsPerPage counted them.
        y = m.headingH + m.columnsH;

        const qsizetype first = qsizetype(page) * l.rowsPerPage;
        const qsizetype last = std::min<qsizetype>(rows.size(), first + l.rowsPerPage);
        for (qsizetype r = first; r < last; ++r) {
            // Bands on every second row of a page; each page starts with an unbanded row.
            if ((r - first) % 2 == 1)
                painter.fillRect(QRectF(0, y, width, m.line), band);
            paintCells(y, rows[r]->cells, m.body, rows[r]->symbol, rows[r]->dimmed, false);
            y += m.line;
        }
        painter.fillRect(QRectF(0, y, width, hairline), rule);

        painter.setFont(m.body);
        painter.setPen(Qt::black);
        // The page number sits at the bottom edge, inside the room footerH keeps free.
        painter.drawText(QRectF(0, height - body.lineSpacing(), width, body.lineSpacing()),
                         int(Qt::AlignHCenter | Qt::AlignBottom) | Qt::TextSingleLine,
                         pageNumberText(page + 1, l.pages));
    }
    painter.end();
    return l.pages;
}

} // namespace qav::print
