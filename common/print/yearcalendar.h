#pragma once

// The year calendar on paper: for a year the user picks, every day that has anniversaries
// with their names, the age reached that year where the entry's year is known, and the
// symbol. Either one month per page (portrait, every day of the month on its own line) or
// the whole year on one page (landscape, twelve month boxes of the days with entries).
// An entry's day in that year follows the suite's occurrence rule (EntryDate::anniversaryIn):
// 29 February shows on 1 March in a common year.

#include "core/entrydate.h"
#include "print/pagetext.h"

#include <QFont>
#include <QList>
#include <QPageLayout>
#include <QString>

class QPagedPaintDevice;

namespace qav::print {

struct CalendarEntry {
    QString name;
    EntryDate date;
    int symbol = 0;
    bool dimmed = false;
};

enum class CalendarForm {
    MonthPages, // twelve portrait pages
    YearPage,   // one landscape page
};

struct CalendarDocument {
    QString title;      // the document's title and the print job's name
    QString collection; // the collection's name, under each page's heading
    int year = 2000;
    CalendarForm form = CalendarForm::MonthPages;
    QList<CalendarEntry> entries; // in the collection's order
    DimmedRows dimmed = DimmedRows::AsShown;
    QFont font;
};

class YearCalendar {
public:
    explicit YearCalendar(CalendarDocument document);

    // What one entry shows on its day: "Name (age)".
    struct Item {
        QString text;
        int symbol = 0;
        bool dimmed = false;
    };
    // The items of a day of the calendar's year, in the collection's order.
    const QList<Item> &itemsOn(int month, int day) const;
    // The page orientation of a form; the caller sets it on the device before printing.
    static QPageLayout::Orientation orientation(CalendarForm form);

    // Paints every page. Returns the number of pages, 0 when the device could not be painted on.
    int print(QPagedPaintDevice &device) const;

    const CalendarDocument &document() const { return m_document; }

private:
    bool paintMonth(QPainter &painter, QPagedPaintDevice &device, int month) const;
    void paintYear(QPainter &painter, QPagedPaintDevice &device) const;

    CalendarDocument m_document;
    QList<Item> m_days[12][31];
};

} // namespace qav::print
