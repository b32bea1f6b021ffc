/*
 * Turns the collector's rows and the print dialog's choices into one of two print documents and
 * paints it. The constructor copies the rows and keeps only the file name of the collection path.
 * title, orientation and paint all branch on m_choice, so setChoice should come first, or the
 * defaults (the calendar form) apply. The list form passes every row with its date text, while the
 * calendar form takes only rows whose date parses.
 */
#include "exchange/collectionprint.h"

#include "core/entrydate.h"

#include <QFileInfo>

namespace qav {

CollectionPrint::CollectionPrint(const QString &collection, const QList<CollectorRow> &rows, const QFont &font)
    : m_collection(QFileInfo(collection).fileName()), m_rows(rows), m_font(font)
{
}

QString CollectionPrint::title() const
{
    // The list title is taken from a freshly built list document, so this builds the whole
    // document just for its title.
    if (m_choice.form == PrintChoice::Form::List)
        return listDocument().title;
    return QStringLiteral("Jahreskalender %1 – %2").arg(m_choice.year).arg(m_collection);
}

QPageLayout::Orientation CollectionPrint::orientation() const
{
    return m_choice.form == PrintChoice::Form::Calendar ? print::YearCalendar::orientation(m_choice.calendar)
                                                        : QPageLayout::Portrait;
}

print::CalendarDocument CollectionPrint::calendarDocument() const
{
    print::CalendarDocument doc;
    doc.title = title();
    doc.collection = QStringLiteral("Jahrestage – %1").arg(m_collection);
    doc.year = m_choice.year;
    doc.form = m_choice.calendar;
    doc.dimmed = m_choice.dimmed;
    doc.font = m_font;
    doc.entries.reserve(m_rows.size());
    // A row whose date does not parse is left out of the calendar, although the list form still
    // prints it.
    for (const CollectorRow &row : m_rows)
        if (const std::optional<EntryDate> date = EntryDate::parse(row.date))
            doc.entries.append({row.name, *date, row.symbol, row.dimmed});
    return doc;
}

print::TableDocument CollectionPrint::listDocument() const
{
    QList<print::ListEntry> entries;
    entries.reserve(m_rows.size());
    for (const CollectorRow &row : m_rows)
        entries.append({row.name, row.date, row.zodiac, row.remark, row.symbol, row.dimmed});
    return print::collectionListDocument(m_collection, entries, m_choice.dimmed, m_font);
}

int CollectionPrint::paint(QPagedPaintDevice &device) const
{
    if (m_choice.form == PrintChoice::Form::List)
        return print::TablePrinter(listDocument()).print(device);
    return print::YearCalendar(calendarDocument()).print(device);
}

} // namespace qav
