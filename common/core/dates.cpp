/*
 * Parses "d.m.yyyy" texts into day, month and year, and formats dates with the letter codes d, m
 * and y using day and month names from the system locale or a fixed German set. It also works out
 * where an anniversary falls relative to a reference date and maps day and month to a zodiac sign.
 * splitDayMonthYear on bytes does the parsing, and the QString overload and parseDayMonthYear feed
 * it. formatDate cuts a pattern into runs and passes each piece to formatPiece.
 */
#include "core/dates.h"

#include <QLocale>

namespace qav {

bool splitDayMonthYear(QByteArrayView t, int &day, int &month, int &year)
{
    // The two dots split the text into its three parts. a < 1 rejects a text without a dot and one
    // that starts with a dot, so the day has at least one digit.
    const qsizetype a = t.indexOf('.');
    const qsizetype b = a < 0 ? -1 : t.indexOf('.', a + 1);
    if (a < 1 || b < 0)
        return false;
    // Each part must consist only of digits, with a length in range. A third dot lands in the year
    // part and fails the digit test, so "1.2.2024.5" is rejected. "12..2024" fails because its
    // month part is empty.
    auto number = [](QByteArrayView part, int minDigits, int maxDigits, int &out) {
        if (part.size() < minDigits || part.size() > maxDigits)
            return false;
        out = 0;
        for (char c : part) {
            if (c < '0' || c > '9')
                return false;
            out = out * 10 + (c - '0');
        }
        return true;
    };
    // The year needs three or four digits: "1.2.345" gives day 1, month 2, year 345, while
    // "1.2.24" fails.
    return number(t.first(a), 1, 2, day) && number(t.sliced(a + 1, b - a - 1), 1, 2, month) &&
           number(t.sliced(b + 1), 3, 4, year);
}

bool splitDayMonthYear(const QString &text, int &day, int &month, int &year)
{
    // Only digits and dots make a date, so the longest one is "dd.mm.yyyy" in plain ASCII.
    const QStringView t = QStringView(text).trimmed();
    constexpr qsizetype kLongest = 10;
    // A longer text cannot be a date, and the check keeps the copy inside the fixed buffer.
    if (t.size() > kLongest)
        return false;
    char bytes[kLongest];
    for (qsizetype i = 0; i < t.size(); ++i) {
        // A non-ASCII character can never be a digit or a dot, so it rejects the text before the
        // narrowing to char.
        if (t[i].unicode() > 127)
            return false;
        bytes[i] = char(t[i].unicode());
    }
    return splitDayMonthYear(QByteArrayView(bytes, t.size()), day, month, year);
}

QDate parseDayMonthYear(const QString &text)
{
    int day = 0, month = 0, year = 0;
    if (!splitDayMonthYear(text, day, month, year))
        return {};
    // The splitter accepts "0345" as year 345, and this check keeps three-digit years of 100 and
    // above while still rejecting 0..99.
    if (year < 100 || year > 9999)
        return {};
    // For example "31.04.2024" splits fine but yields an invalid QDate.
    return QDate(year, month, day); // invalid when the day does not exist
}

namespace {

DateNames makeGerman()
{
    DateNames n;
    const char *sd[] = {"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"};
    const char *ld[] = {"Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag"};
    const char *sm[] = {"Jan", "Feb", "Mär", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
    const char *lm[] = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                        "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
    for (int i = 0; i < 7; ++i) {
        n.shortDays[i] = QString::fromUtf8(sd[i]);
        n.longDays[i] = QString::fromUtf8(ld[i]);
    }
    for (int i = 0; i < 12; ++i) {
        n.shortMonths[i] = QString::fromUtf8(sm[i]);
        n.longMonths[i] = QString::fromUtf8(lm[i]);
    }
    return n;
}

QString withoutPeriod(QString s)
{
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s;
}

DateNames makeSystem()
{
    const QLocale locale = QLocale::system();
    // The C locale has no useful names, so it gets the German set, as German itself does.
    if (locale.language() == QLocale::C || locale.language() == QLocale::German)
        return makeGerman();
    DateNames n;
    for (int i = 0; i < 7; ++i) {
        // Qt numbers weekdays 1 = Monday, like dayName below. A short name such as "Jan." loses
        // its trailing period so that a pattern like "mmm." does not print two periods.
        n.shortDays[i] = withoutPeriod(locale.dayName(i + 1, QLocale::ShortFormat));
        n.longDays[i] = locale.dayName(i + 1, QLocale::LongFormat);
    }
    for (int i = 0; i < 12; ++i) {
        n.shortMonths[i] = withoutPeriod(locale.monthName(i + 1, QLocale::ShortFormat));
        n.longMonths[i] = locale.monthName(i + 1, QLocale::LongFormat);
    }
    return n;
}

} // namespace

const DateNames &DateNames::german()
{
    // The set is built on the first call and kept for the process. system() likewise reads the
    // locale only once, so a later change of locale is not seen.
    static const DateNames n = makeGerman();
    return n;
}

const DateNames &DateNames::system()
{
    static const DateNames n = makeSystem();
    return n;
}

QString DateNames::dayName(int dayOfWeek, bool full) const
{
    // An out-of-range index gives an empty text rather than reading past the arrays.
    if (dayOfWeek < 1 || dayOfWeek > 7)
        return {};
    return full ? longDays[dayOfWeek - 1] : shortDays[dayOfWeek - 1];
}

QString DateNames::monthName(int month, bool full) const
{
    if (month < 1 || month > 12)
        return {};
    return full ? longMonths[month - 1] : shortMonths[month - 1];
}

namespace {

// One piece of a run of code letters (one to four of `letter`); `piece` is the text
// as written, kept when it is no code.
QString formatPiece(const QDate &date, QChar letter, QStringView piece, const DateNames &names)
{
    // `letter` is already lower case, but `piece` keeps its case as written, so a kept piece such
    // as "M" or "Y" comes out unchanged.
    const qsizetype size = piece.size();
    auto twoDigits = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    if (letter == QLatin1Char('d')) {
        switch (size) {
        case 1: return QString::number(date.day());
        case 2: return twoDigits(date.day());
        // Three letters give the short weekday and four give the full one, e.g. "ddd" on 3 Jan
        // 2024 gives "Mi" with the German names.
        default: return names.dayName(date.dayOfWeek(), size == 4);
        }
    }
    if (letter == QLatin1Char('m')) {
        switch (size) {
        case 2: return twoDigits(date.month());
        case 3:
        case 4: return names.monthName(date.month(), size == 4);
        // A single "m" falls here and is kept, so "m" is never a month number.
        default: return piece.toString();
        }
    }
    switch (size) { // 'y'
    // Only the last two digits are kept: 2024 % 100 = 24 gives "24", and 2005 gives "05".
    case 2: return twoDigits(date.year() % 100);
    // The year is zero-padded to four digits, so year 345 prints as "0345".
    case 4: return QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
    default: return piece.toString();
    }
}

} // namespace

QString formatDate(const QDate &date, const QString &pattern, const DateNames &names)
{
    // An invalid date formats to an empty text, so formatPiece never sees one.
    if (!date.isValid())
        return {};
    QString out;
    const qsizetype n = pattern.size();
    for (qsizetype i = 0; i < n;) {
        // The run is matched case-insensitively, so "dD" counts as a run of two d's.
        const QChar c = pattern[i].toLower();
        if (c != QLatin1Char('d') && c != QLatin1Char('m') && c != QLatin1Char('y')) {
            out += pattern[i++];
            continue;
        }
        qsizetype run = 1;
        while (i + run < n && pattern[i + run].toLower() == c)
            ++run;
        for (const qsizetype end = i + run; i < end;) {
            // A run is cut into pieces of at most four from the left: a run of 6 d's gives "dddd"
            // and then "dd".
            const qsizetype take = qMin<qsizetype>(end - i, 4);
            out += formatPiece(date, c, QStringView(pattern).mid(i, take), names);
            i += take;
        }
    }
    return out;
}

const QStringList &dateFormats()
{
    // The position in this list is what is stored, so reordering or inserting entries changes the
    // format of stored choices. Double blanks such as "mmmm  yy" are literal text.
    static const QStringList formats = {"d. mmm. yy",
                                        "d. mmm. yy (ddd.)",
                                        "d. mmm. yy (dddd)",
                                        "d. mmm. yyyy",
                                        "d. mmm. yyyy (ddd.)",
                                        "d. mmm. yyyy (dddd)",
                                        "d. mmmm  yy",
                                        "d. mmmm  yy (ddd.)",
                                        "d. mmmm  yy (dddd)",
                                        "d. mmmm  yyyy",
                                        "d. mmmm  yyyy (ddd.)",
                                        "d. mmmm  yyyy (dddd)",
                                        "d.mm.yy",
                                        "d.mm.yy (ddd.)",
                                        "d.mm.yy (dddd)",
                                        "d.mm.yyyy",
                                        "d.mm.yyyy (ddd.)",
                                        "d.mm.yyyy (dddd)",
                                        "dd. mmmm  yyyy (ddd.)",
                                        "dd. mmmm  yyyy (dddd)",
                                        "dd.mm.yy",
                                        "dd.mm.yy (ddd.)",
                                        "dd.mm.yy (dddd)",
                                        "dd.mm.yyyy",
                                        "dd.mm.yyyy (ddd.)",
                                        "dd.mm.yyyy (dddd)",
                                        "ddd., d. mmm.yy",
                                        "ddd., d. mmm.yyyy",
                                        "ddd., d. mmmm yy",
                                        "ddd., d. mmmm yyyy",
                                        "ddd., d.mm.yy",
                                        "ddd., d.mm.yyyy",
                                        "ddd., dd. mmm.yy",
                                        "ddd., dd. mmm.yyyy",
                                        "ddd., dd. mmmm yy",
                                        "ddd., dd. mmmm yyyy",
                                        "ddd., dd.mm.yy",
                                        "ddd., dd.mm.yyyy",
                                        "dddd, d. mmm.yy",
                                        "dddd, d. mmm.yyyy",
                                        "dddd, d. mmmm yy",
                                        "dddd, d. mmmm yyyy",
                                        "dddd, d.mm.yy",
                                        "dddd, d.mm.yyyy",
                                        "dddd, dd. mmm.yy",
                                        "dddd, dd. mmm.yyyy",
                                        "dddd, dd. mmmm yy",
                                        "dddd, dd. mmmm yyyy",
                                        "dddd, dd.mm.yy",
                                        "dddd, dd.mm.yyyy"};
    return formats;
}

QDate anniversaryIn(int day, int month, int year)
{
    // Any other day that does not exist, e.g. 31 April, returns an invalid QDate, which callers
    // test.
    if (month == 2 && day == 29 && !QDate::isLeapYear(year))
        return QDate(year, 3, 1);
    return QDate(year, month, day);
}

Occurrence occurrenceFor(int day, int month, const QDate &ref, int days)
{
    Occurrence o;
    if (!ref.isValid())
        return o;
    // Looking forward, this year's anniversary is used unless it already passed. With ref
    // 10.12.2024, anniversary 5.1 and days 30, 5.1.2024 lies before ref, so 5.1.2025 is used, span
    // = 26 and the entry is due.
    if (days >= 0) {
        o.date = anniversaryIn(day, month, ref.year());
        // The retry is skipped when the first date is invalid, because that day does not exist in
        // any year.
        if (o.date.isValid() && o.date < ref)
            o.date = anniversaryIn(day, month, ref.year() + 1);
        o.span = static_cast<int>(ref.daysTo(o.date));
    } else {
        // Looking back mirrors the forward case. With ref 10.1.2025, anniversary 20.12 and days
        // -30, 20.12.2025 lies after ref, so 20.12.2024 is used and span = 21.
        o.date = anniversaryIn(day, month, ref.year());
        if (o.date.isValid() && o.date > ref)
            o.date = anniversaryIn(day, month, ref.year() - 1);
        o.span = static_cast<int>(o.date.daysTo(ref));
    }
    // An impossible day/month returns a default Occurrence, which is never due.
    if (!o.date.isValid())
        return {};
    // A span of 0 (the anniversary is the reference date itself) is due for any window, including
    // days = 0.
    o.due = o.span >= 0 && o.span <= (days < 0 ? -days : days);
    return o;
}

int ZodiacSign(int d, int m)
{
    // The day after which month m belongs to sign m (1 Wassermann from 21 January on).
    static constexpr int lastOfPrevious[13] = {0, 20, 19, 20, 20, 21, 21, 23, 23, 23, 23, 22, 21};
    // Only the month is checked; the day is compared against the table as given.
    if (m < 1 || m > 12)
        return 0;
    // For example 21.1 (21 > 20) gives sign 1, while 20.1 gives 12.
    if (d > lastOfPrevious[m])
        return m;
    // Days up to the boundary belong to the previous month's sign, and January wraps around to 12.
    return m == 1 ? 12 : m - 1;
}

QString ZodiacName(int sign)
{
    static const char *names[] = {"Wassermann", "Fische",   "Widder", "Stier",    "Zwillinge", "Krebs",
                                  "Löwe",       "Jungfrau", "Waage",  "Skorpion", "Schütze",   "Steinbock"};
    if (sign < 1 || sign > 12)
        return {};
    return QString::fromUtf8(names[sign - 1]);
}

} // namespace qav
