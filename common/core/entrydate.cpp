/*
 * Holds a collection entry's day and month with a year that may be unknown (stored as 0), and
 * turns it into and out of the stored "dd.mm.yyyy" text. Both parse paths trim, map the shown
 * unknown-year mark to the stored one, split with splitDayMonthYear and then validate. The
 * anniversary, occurrence and zodiac queries hand day and month to the helpers in dates.
 */
#include "core/entrydate.h"

#include "core/collectionfile.h"
#include "core/cp1252.h"

#include <cstring>

namespace qav {

namespace {

// Any leap year: the unknown year has every day and month, 29 February too.
constexpr int kLeapYear = 2000;

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

EntryDate::EntryDate(int day, int month, std::optional<int> year)
    : m_day(day), m_month(month), m_year(year && *year != kUnknownYear ? *year : 0)
{
}

std::optional<EntryDate> EntryDate::parse(const QString &text)
{
    int day = 0, month = 0, year = 0;
    // Only digits reach the splitter, so the text first passes through storedDateText.
    if (!splitDayMonthYear(storedDateText(text.trimmed()), day, month, year))
        return std::nullopt;
    const EntryDate date(day, month, year);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<EntryDate> EntryDate::parseCp1252(QByteArrayView bytes)
{
    // Blanks around are what QString::trimmed() takes away from the decoded text.
    auto isSpace = [](char c) { return fromCp1252(c).isSpace(); };
    const char *p = bytes.data();
    qsizetype n = bytes.size();
    // The trimming tests each byte with the decoded character's isSpace, so it agrees with
    // QString::trimmed() on the decoded text.
    while (n > 0 && isSpace(*p)) {
        ++p;
        --n;
    }
    while (n > 0 && isSpace(p[n - 1]))
        --n;
    // "d.m.yyy" to "dd.mm.yyyy": anything shorter or longer is no date.
    constexpr qsizetype kLongest = 10;
    // The minimum of 7 also guarantees that the four-byte mark comparison below stays inside the
    // buffer.
    if (n < 7 || n > kLongest)
        return std::nullopt;
    char text[kLongest];
    std::memcpy(text, p, n);
    // The bytes are copied to a local buffer so that the shown mark in the last four bytes can be
    // swapped for the stored one before splitting.
    if (std::memcmp(text + n - 4, kUnknownYearShown, 4) == 0)
        std::memcpy(text + n - 4, kUnknownYearStored, 4);

    int day = 0, month = 0, year = 0;
    if (!splitDayMonthYear(QByteArrayView(text, n), day, month, year))
        return std::nullopt;
    const EntryDate date(day, month, year);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

bool EntryDate::isValid() const
{
    // With an unknown year, the leap year 2000 is used so that 29.02 still counts as valid.
    if (!hasYear())
        return QDate::isValid(kLeapYear, m_month, m_day);
    return m_year >= 100 && m_year <= 9999 && QDate::isValid(m_year, m_month, m_day);
}

std::optional<int> EntryDate::year() const
{
    if (!hasYear())
        return std::nullopt;
    return m_year;
}

QDate EntryDate::date() const
{
    if (!hasYear() || !isValid())
        return {};
    return QDate(m_year, m_month, m_day);
}

QString EntryDate::storedText() const
{
    // For example day 5, month 3 with no year gives "05.03.3333", and year 345 gives "05.03.0345".
    const int year = hasYear() ? m_year : kUnknownYear;
    return twoDigits(m_day) + QLatin1Char('.') + twoDigits(m_month) + QLatin1Char('.') +
           QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
}

QString EntryDate::shownText() const
{
    return shownDateText(storedText());
}

QDate EntryDate::anniversaryIn(int year) const
{
    if (!isValid())
        return {};
    return qav::anniversaryIn(m_day, m_month, year);
}

Occurrence EntryDate::occurrence(const QDate &ref, int days) const
{
    if (!isValid())
        return {};
    return occurrenceFor(m_day, m_month, ref, days);
}

std::optional<int> EntryDate::ageIn(int year) const
{
    if (!hasYear())
        return std::nullopt;
    // There is no check that `year` comes after the date, so an earlier year gives a negative
    // count.
    return year - m_year;
}

} // namespace qav
