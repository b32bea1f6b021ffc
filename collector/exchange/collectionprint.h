#pragma once

// The collection on paper, without a window: the two forms of the print dialog
// ("Jahreskalender" and "Liste") from the collection's rows and the dialog's choices.

#include "collection/collectionmodel.h"
#include "print/printforms.h"

#include <QFont>
#include <QList>
#include <QPageLayout>
#include <QString>

class QPagedPaintDevice;

namespace qav {

struct PrintChoice {
    enum class Form { Calendar, List };
    Form form = Form::Calendar;
    int year = 2000;
    print::CalendarForm calendar = print::CalendarForm::MonthPages;
    print::DimmedRows dimmed = print::DimmedRows::AsShown;
};

class CollectionPrint {
public:
    // `collection`: the name the collector shows for it; `rows` in their current order.
    CollectionPrint(const QString &collection, const QList<CollectorRow> &rows, const QFont &font);

    void setChoice(const PrintChoice &choice) { m_choice = choice; }
    const PrintChoice &choice() const { return m_choice; }
    // The document's title ("Jahreskalender 2027 – Jahrestage.qav", "Jahrestage – Jahrestage.qav").
    QString title() const;
    QPageLayout::Orientation orientation() const;
    // Paints the chosen form; the number of pages (0: the device could not be painted on).
    int paint(QPagedPaintDevice &device) const;

    print::CalendarDocument calendarDocument() const;
    print::TableDocument listDocument() const;

private:
    QString m_collection;
    QList<CollectorRow> m_rows;
    QFont m_font;
    PrintChoice m_choice;
};

} // namespace qav
