#pragma once

// A table on paper: heading lines, columns with their headings, rows; the column headings
// repeated on every page, "Seite 1 von 3" at the foot of each, a cell that does not fit its
// column cut with "…". Plain data in, pages out to any paged device (QPdfWriter, QPrinter):
// the pages follow the device's paper size and margins.

#include "print/pagetext.h"

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

class QPagedPaintDevice;

namespace qav::print {

struct TableColumn {
    QString heading;
    Qt::Alignment alignment = Qt::AlignLeft;
};

struct TableRow {
    QStringList cells; // one per column
    int symbol = 0;    // 1..56: the picture before the first cell (with TableDocument::symbols)
    bool dimmed = false;
};

struct TableDocument {
    QString title;       // the document's title (PDF) and the print job's name
    QStringList heading; // lines above the columns on every page; the first one larger and bold
    QList<TableColumn> columns;
    QList<TableRow> rows;
    QFont font; // the rows' font; the headings are bold
    bool symbols = false;
    DimmedRows dimmed = DimmedRows::AsShown;
};

class TablePrinter {
public:
    // Columns too wide for the page make the text smaller, never below this (or the font's own size).
    static constexpr double kSmallestPoints = 7.0;

    explicit TablePrinter(TableDocument document);

    const TableDocument &document() const { return m_document; }
    // The rows that go on paper (without the dimmed ones when they are left out).
    QList<const TableRow *> printedRows() const;

    // How the table falls on the device's pages, in its units.
    struct Layout {
        QFont font;           // the rows' font as printed (smaller only where one row would not fit)
        QList<double> widths; // of each column
        double rowHeight = 0;
        int rowsPerPage = 1;
        int pages = 1;
    };
    Layout layout(QPagedPaintDevice &device) const;

    // Paints every page. Returns the number of pages, 0 when the device could not be painted on.
    int print(QPagedPaintDevice &device) const;

private:
    TableDocument m_document;
};

} // namespace qav::print
