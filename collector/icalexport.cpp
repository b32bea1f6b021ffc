#include "icalexport.h"

#include "collectionmodel.h"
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

namespace qav {

namespace {

struct ComponentFree {
    void operator()(icalcomponent *c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

// The output shows at most this many days ahead; a reminder further ahead would be one
// the suite itself never gives.
constexpr int kMostPreviewDays = 28;

// libical formats dates up to the year 3000 only (a later one comes out as
// "00000000T000000"); the editor allows years up to 3300.
constexpr int kLastLibicalYear = 3000;

icaltimetype dateValue(const QDate &date)
{
    icaltimetype t = icaltime_null_date();
    t.year = date.year();
    t.month = date.month();
    t.day = date.day();
    return t;
}

// DTSTART;VALUE=DATE of `date`; beyond libical's years the same text set by hand.
icalproperty *startProperty(const QDate &date)
{
    if (date.year() <= kLastLibicalYear)
        return icalproperty_new_dtstart(dateValue(date));
    const QByteArray text = date.toString(QStringLiteral("yyyyMMdd")).toLatin1();
    icalproperty *p = icalproperty_new_x(text.constData());
    icalproperty_set_x_name(p, "DTSTART");
    icalproperty_add_parameter(p, icalparameter_new_value(ICAL_VALUE_DATE));
    return p;
}

// The first day the calendar shows the entry on.
QDate startDate(const EntryDate &date, const QDate &today)
{
    if (date.hasYear())
        return date.date();
    int year = today.year();
    if (date.month() == 2 && date.day() == 29)
        while (!QDate::isLeapYear(year))
            --year;
    return QDate(year, date.month(), date.day());
}

Component eventOf(const CollectorRow &row, const EntryDate &date, const QString &uid, const CalendarOptions &options,
                  const icaltimetype &stamp)
{
    Component event(icalcomponent_new(ICAL_VEVENT_COMPONENT));
    icalcomponent *e = event.get();
    icalcomponent_add_property(e, icalproperty_new_uid(uid.toUtf8().constData()));
    icalcomponent_add_property(e, icalproperty_new_dtstamp(stamp));
    icalcomponent_add_property(e, startProperty(startDate(date, options.now.date())));

    icalrecurrencetype rule;
    icalrecurrencetype_clear(&rule);
    rule.freq = ICAL_YEARLY_RECURRENCE;
    // 29 February: the 60th day of the year, which is 1 March in a common year (the
    // suite's own rule). Plain RFC 5545, which every calendar reader expands; the start
    // lies in a leap year, so the first occurrence is 29 February itself.
    if (date.month() == 2 && date.day() == 29) {
        rule.by_year_day[0] = 60;
        rule.by_year_day[1] = ICAL_RECURRENCE_ARRAY_MAX;
    }
    icalcomponent_add_property(e, icalproperty_new_rrule(rule));

    QString summary = row.name;
    if (const std::optional<int> year = date.year())
        summary += QStringLiteral(" (*%1)").arg(*year);
    const QByteArray summaryText = summary.toUtf8();
    icalcomponent_add_property(e, icalproperty_new_summary(summaryText.constData()));
    if (!row.remark.isEmpty())
        icalcomponent_add_property(e, icalproperty_new_description(row.remark.toUtf8().constData()));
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
        each(i, uids.at(i), eventOf(rows.at(i), *date, uids.at(i), options, stamp));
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
