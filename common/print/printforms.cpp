/*
 * Turns plain entries into printed forms: the collection list as a TableDocument for the table
 * printer, the due list's heading text, and the paper size of the region. Nothing is kept between
 * calls.
 */
#include "print/printforms.h"

#include <QLocale>

namespace qav::print {

TableDocument collectionListDocument(const QString &collection, const QList<ListEntry> &entries, DimmedRows dimmed,
                                     const QFont &font)
{
    TableDocument doc;
    doc.title = QStringLiteral("Jahrestage – %1").arg(collection);
    // Counts only rows that reach paper, so the heading matches it: 5 entries, 2 dimmed, LeftOut
    // gives "3 Einträge"; AsShown gives 5.
    qsizetype printed = 0;
    for (const ListEntry &e : entries)
        printed += e.dimmed && dimmed == DimmedRows::LeftOut ? 0 : 1;
    // Singular for exactly one; no entries give "0 Einträge".
    doc.heading = {doc.title, printed == 1 ? QStringLiteral("1 Eintrag") : QStringLiteral("%1 Einträge").arg(printed)};
    doc.columns = {{QStringLiteral("Name")},
                   {QStringLiteral("Jahrestag"), Qt::AlignHCenter},
                   {QStringLiteral("Tierkreis")},
                   {QStringLiteral("Bemerkung")}};
    doc.font = font;
    doc.symbols = true;
    doc.dimmed = dimmed;
    // Every entry becomes a row, dimmed ones too; the table printer drops them itself by
    // doc.dimmed.
    doc.rows.reserve(entries.size());
    for (const ListEntry &e : entries)
        doc.rows.append({{e.name, e.date, e.zodiac, e.remark}, e.symbol, e.dimmed});
    return doc;
}

QString dueListHeading(const QDate &base, int days)
{
    // Negative days look back: base 21.12., days -7 gives 14.12. to 21.12.; positive days count
    // forward from the base.
    const QDate from = days < 0 ? base.addDays(days) : base;
    const QDate to = days < 0 ? base : base.addDays(days);
    const QString format = QStringLiteral("dd.MM.yyyy");
    return QStringLiteral("Jahrestage vom %1 bis %2").arg(from.toString(format), to.toString(format));
}

QPageSize regionalPageSize()
{
    // Only ImperialUSSystem gets Letter; metric and UK imperial get A4.
    return QPageSize(QLocale::system().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                                        : QPageSize::A4);
}

} // namespace qav::print
