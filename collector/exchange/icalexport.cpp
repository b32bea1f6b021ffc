#include "exchange/icalexport.h"

#include "collection/collectionmodel.h"
#include "core/entrydate.h"
#include "core/settings.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QHash>

#include <libical/ical.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace qav {

namespace {

struct ComponentFree {
    void operator()(icalcomponent *c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

// The output shows at most this many days ahead; a reminder further ahead would be one
// the suite itself never gives.
constexpr int kMostPreviewDays = 28;

// The years an event starts in. A reader may lose the whole file over one year it cannot
// take: node-ical for a year below 1000, khal for 31.12.9999 (the day after it has no
// date). 1900 to 2200 lies well inside what every reader tested takes and holds every
// real date of birth. An entry of another year starts its events in one of these years: a
// year before them in the first anniversary of 1900 or later (29 February: 1904), a year
// after them in this year (29 February: the last leap year up to it), as an open year
// does. Its summary and reminder keep the year of the entry.
constexpr int kFirstReadYear = 1900;
constexpr int kLastReadYear = 2200;

// 29 February is written as two events, as no single rule is read alike everywhere
// (calcurse ignores BYYEARDAY and RDATE; node-ical moves a plain yearly 29 February to
// 28 February; ical.js refuses BYYEARDAY with BYMONTH): 29 February in leap years, and
// 1 March every year but the leap years, these named one by one as exceptions for so
// many years after the export. Later leap years show both days.
constexpr int kLeapExceptionYears = 100;

icaltimetype dateValue(const QDate &date)
{
    icaltimetype t = icaltime_null_date();
    t.year = date.year();
    t.month = date.month();
    t.day = date.day();
    return t;
}

bool isLeapDay(const EntryDate &date)
{
    return date.month() == 2 && date.day() == 29;
}

// The first day the calendar shows the entry on.
QDate startDate(const EntryDate &date, const QDate &today)
{
    const std::optional<int> entryYear = date.year();
    if (entryYear && *entryYear >= kFirstReadYear && *entryYear <= kLastReadYear)
        return date.date();
    int year = today.year();
    if (entryYear && *entryYear < kFirstReadYear) {
        year = kFirstReadYear;
        while (isLeapDay(date) && !QDate::isLeapYear(year))
            ++year;
    } else {
        while (isLeapDay(date) && !QDate::isLeapYear(year))
            --year;
    }
    return QDate(year, date.month(), date.day());
}

// The text of a text property: without the control characters RFC 5545 leaves out of
// text (all below a blank but the tab and the line feed, and DEL), which a collection
// written by another program may hold.
QByteArray propertyText(const QString &text)
{
    QString clean;
    clean.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\t' && u != u'\n') || u == 0x7f)
            continue;
        clean += c;
    }
    return clean.toUtf8();
}

// One event of an entry: its UID, the first day and the rule, then what every event of
// the entry holds (summary, remark, reminder).
Component eventOf(const CollectorRow &row, const EntryDate &date, const QString &uid, const QDate &start,
                  const icalrecurrencetype &rule, const CalendarOptions &options, const icaltimetype &stamp)
{
    Component event(icalcomponent_new(ICAL_VEVENT_COMPONENT));
    icalcomponent *e = event.get();
    icalcomponent_add_property(e, icalproperty_new_uid(uid.toUtf8().constData()));
    icalcomponent_add_property(e, icalproperty_new_dtstamp(stamp));
    icalcomponent_add_property(e, icalproperty_new_dtstart(dateValue(start)));
    icalcomponent_add_property(e, icalproperty_new_rrule(rule));

    QString summary = row.name;
    if (const std::optional<int> year = date.year())
        summary += QStringLiteral(" (*%1)").arg(*year);
    const QByteArray summaryText = propertyText(summary);
    icalcomponent_add_property(e, icalproperty_new_summary(summaryText.constData()));
    const QByteArray remark = propertyText(row.remark);
    if (!remark.isEmpty())
        icalcomponent_add_property(e, icalproperty_new_description(remark.constData()));
    // An anniversary takes no time of the day: it does not make the day busy.
    icalcomponent_add_property(e, icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));

    if (options.alarmDays > 0) {
        icalcomponent *alarm = icalcomponent_new(ICAL_VALARM_COMPONENT);
        icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
        icaltriggertype trigger{};
        trigger.time = icaltime_null_time();
        trigger.duration = icaldurationtype_null_duration();
        trigger.duration.is_neg = 1;
        // In days as set, not folded into weeks.
        trigger.duration.days = static_cast<unsigned int>(options.alarmDays);
        icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
        icalcomponent_add_property(alarm, icalproperty_new_description(summaryText.constData()));
        icalcomponent_add_component(e, alarm);
    }
    return event;
}

icalrecurrencetype yearlyRule()
{
    icalrecurrencetype rule;
    icalrecurrencetype_clear(&rule);
    rule.freq = ICAL_YEARLY_RECURRENCE;
    return rule;
}

// The events of one entry: one, or two for 29 February (see kLeapExceptionYears).
std::vector<Component> eventsOf(const CollectorRow &row, const EntryDate &date, const QString &uid,
                                const CalendarOptions &options, const icaltimetype &stamp)
{
    const QDate start = startDate(date, options.now.date());
    std::vector<Component> events;
    if (!isLeapDay(date)) {
        events.push_back(eventOf(row, date, uid, start, yearlyRule(), options, stamp));
        return events;
    }
    // 29 February in the leap years only, said in so many words: a reader taking the
    // start's month and day alone may put it on 28 February in the other years.
    icalrecurrencetype leap = yearlyRule();
    leap.by_month[0] = 2;
    leap.by_month[1] = ICAL_RECURRENCE_ARRAY_MAX;
    leap.by_month_day[0] = 29;
    leap.by_month_day[1] = ICAL_RECURRENCE_ARRAY_MAX;
    events.push_back(eventOf(row, date, uid, start, leap, options, stamp));

    // 1 March from the common year after the start, but not in the leap years.
    const QDate march(start.year() + 1, 3, 1);
    Component common = eventOf(row, date, LeapDayMarchUid(uid), march, yearlyRule(), options, stamp);
    const int last = std::max(options.now.date().year(), start.year()) + kLeapExceptionYears;
    for (int year = march.year(); year <= last; ++year) {
        if (QDate::isLeapYear(year))
            icalcomponent_add_property(common.get(), icalproperty_new_exdate(dateValue(QDate(year, 3, 1))));
    }
    events.push_back(std::move(common));
    return events;
}

} // namespace

int CalendarAlarmDays()
{
    const double days = readNumber(setting::collector::Basisvorschau);
    if (!std::isfinite(days))
        return 0;
    return int(std::clamp(days, double(-kMostPreviewDays), double(kMostPreviewDays)));
}

QStringList CalendarUids(const QList<CollectorRow> &rows)
{
    QStringList uids;
    uids.reserve(rows.size());
    QHash<QByteArray, int> seen;
    for (const CollectorRow &row : rows) {
        // Fields joined by a character no field holds, so "a b|c" and "a|b c" differ.
        const QByteArray key = (row.name + QChar(0x1f) + row.date + QChar(0x1f) + row.remark).toUtf8();
        const QByteArray hash = QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex();
        const int count = ++seen[hash];
        QString uid = QString::fromLatin1(hash);
        if (count > 1)
            uid += QLatin1Char('-') + QString::number(count);
        uids << uid + QStringLiteral("@qavimor");
    }
    return uids;
}

namespace {

// A calendar with the suite's head (PRODID, VERSION, CALSCALE) and no events yet.
Component newCalendar()
{
    Component calendar(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    icalcomponent_add_property(calendar.get(), icalproperty_new_prodid("-//Qavimor//Qavimor 2.0//DE"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_calscale("GREGORIAN"));
    return calendar;
}

QByteArray textOf(icalcomponent *calendar)
{
    // libical ends every line with CR LF and folds long lines, as the format requires.
    char *text = icalcomponent_as_ical_string_r(calendar);
    if (!text)
        return {};
    QByteArray bytes(text);
    icalmemory_free_buffer(text);
    return bytes;
}

// Calls `each` with the row number and the event of every row that has one, in list
// order: the one place that decides which rows give events and what they hold.
void forEachEvent(const QList<CollectorRow> &rows, const CalendarOptions &options,
                  const std::function<void(qsizetype, const QString &, Component)> &each)
{
    const icaltimetype stamp = icaltime_from_timet_with_zone(static_cast<time_t>(options.now.toSecsSinceEpoch()), 0,
                                                             icaltimezone_get_utc_timezone());
    const QStringList uids = CalendarUids(rows);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const std::optional<EntryDate> date = EntryDate::parse(rows.at(i).date);
        if (!date || !date->isValid())
            continue;
        for (Component &event : eventsOf(rows.at(i), *date, uids.at(i), options, stamp)) {
            const QString uid = QString::fromUtf8(icalcomponent_get_uid(event.get()));
            each(i, uid, std::move(event));
        }
    }
}

} // namespace

QByteArray CalendarBytes(const QList<CollectorRow> &rows, const CalendarOptions &options)
{
    Component calendar = newCalendar();
    forEachEvent(rows, options, [&](qsizetype, const QString &, Component event) {
        icalcomponent_add_component(calendar.get(), event.release());
    });
    return textOf(calendar.get());
}

QList<EntryCalendar> CalendarPerEntry(const QList<CollectorRow> &rows, const CalendarOptions &options)
{
    QList<EntryCalendar> calendars;
    calendars.reserve(rows.size());
    forEachEvent(rows, options, [&](qsizetype row, const QString &uid, Component event) {
        Component calendar = newCalendar();
        // The suite's mark: its events are known as its own without the side file.
        icalproperty *mark = icalproperty_new_x("1");
        icalproperty_set_x_name(mark, kEventMark);
        icalcomponent_add_property(event.get(), mark);
        icalcomponent_add_component(calendar.get(), event.release());
        calendars.append({int(row), uid, textOf(calendar.get())});
    });
    return calendars;
}

QString LeapDayMarchUid(const QString &uid)
{
    const qsizetype at = uid.lastIndexOf(QLatin1Char('@'));
    return at < 0 ? uid + QStringLiteral("-0301") : uid.left(at) + QStringLiteral("-0301") + uid.mid(at);
}

QByteArray WithUid(const QByteArray &calendarBytes, const QString &uid)
{
    Component calendar(icalparser_parse_string(calendarBytes.constData()));
    if (!calendar)
        return calendarBytes;
    icalcomponent *event = icalcomponent_get_first_component(calendar.get(), ICAL_VEVENT_COMPONENT);
    if (!event)
        return calendarBytes;
    icalcomponent_set_uid(event, uid.toUtf8().constData());
    return textOf(calendar.get());
}

QString CalendarFileName(const QString &collectionPath)
{
    const QString base = QFileInfo(collectionPath).completeBaseName();
    return (base.isEmpty() ? QStringLiteral("Jahrestage") : base) + QStringLiteral(".ics");
}

} // namespace qav
