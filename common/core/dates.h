#pragma once

#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace qav {

// A "dd.mm.yyyy" text (day and month of one or two digits, a year of three or four)
// as a date; invalid when the day does not exist in that month or the year lies
// outside 100..9999.
QDate parseDayMonthYear(const QString &text);
// The three numbers of such a text, without checking that they form a date.
bool splitDayMonthYear(const QString &text, int &day, int &month, int &year);
// The same for bytes that are already trimmed (the collection reader's date field).
bool splitDayMonthYear(QByteArrayView text, int &day, int &month, int &year);

// Day and month names for the date codes: the user's locale, German when the locale
// is "C"/POSIX. German short names carry no period ("Mo", "Mär").
class DateNames {
public:
    static const DateNames &system();
    static const DateNames &german();
    QString dayName(int dayOfWeek, bool full) const; // 1 = Monday .. 7 = Sunday
    QString monthName(int month, bool full) const;   // 1..12

    QString shortDays[7], longDays[7], shortMonths[12], longMonths[12];
};

// Formats a date with the codes d (day), dd (day, two digits), ddd and dddd (weekday name,
// short and full), mm (month, two digits), mmm and mmmm (month name, short and full), yy
// and yyyy (year, two and four digits); the letters count in either case. Every other
// character stands for itself, and so do a single "m", a single "y" and "yyy". A run of
// one letter longer than four is cut into pieces of four from the left, and each piece is
// read on its own: "yyyyy" is the year and a "y", "mmmmm" the month name and an "m",
// "dddddd" the weekday name and the day with two digits.
QString formatDate(const QDate &date, const QString &pattern, const DateNames &names = DateNames::system());

// The 50 date formats offered to the user, in the order their index is stored.
const QStringList &dateFormats();

// The anniversary of day/month in `year`; 29 February counts on into 1 March in a
// year without it.
QDate anniversaryIn(int day, int month, int year);

// Where the anniversary of day/month lies relative to reference date `ref` for a window
// of `days` (negative looks back): for days >= 0 the first occurrence on or after
// `ref`, else the last occurrence on or before it. `span` counts the days between them
// in the window's direction, so the entry is due when 0 <= span <= |days|.
struct Occurrence {
    QDate date;
    int span = 0;
    bool due = false;
};
Occurrence occurrenceFor(int day, int month, const QDate &ref, int days);

// Sign number 1..12 of day/month (1 Wassermann .. 12 Steinbock); the year plays no part.
int ZodiacSign(int day, int month);
inline int ZodiacSign(const QDate &d)
{
    return ZodiacSign(d.day(), d.month());
}
// The German sign name of 1..12; empty for anything else.
QString ZodiacName(int sign);

} // namespace qav
