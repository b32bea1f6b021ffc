#pragma once

// The suite's printed forms as documents for the table printer and the year calendar:
// plain rows in, a document out.

#include "print/tableprinter.h"
#include "print/yearcalendar.h"

#include <QDate>
#include <QPageSize>

namespace qav::print {

// One entry of a collection as its list shows it.
struct ListEntry {
    QString name;
    QString date; // as shown ("dd.mm.----" for an unknown year)
    QString zodiac;
    QString remark;
    int symbol = 0;
    bool dimmed = false;
};

// "Liste": the collection in its current order with date, zodiac and remark.
TableDocument collectionListDocument(const QString &collection, const QList<ListEntry> &entries, DimmedRows dimmed,
                                     const QFont &font);

// The heading of the due list: "Jahrestage vom 14.12.2026 bis 21.12.2026" (looking back,
// the range ends at the base date).
QString dueListHeading(const QDate &base, int days);

// The paper of the user's region: Letter where the locale measures in US units, else A4.
QPageSize regionalPageSize();

} // namespace qav::print
