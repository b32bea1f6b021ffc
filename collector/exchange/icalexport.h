#pragma once

// The calendar form of the export: every entry as a yearly all-day event in an iCalendar
// file (RFC 5545), built and written by libical, so calendar programs and phones show the
// collection's anniversaries.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace qav {

struct CollectorRow;

struct CalendarOptions {
    // A reminder this many days before each anniversary; none at 0 or below.
    int alarmDays = 0;
    // The time stamp of every event (DTSTAMP); entries of an open year start in its year.
    QDateTime now;
};

// The reminder days of the export: the preview days "Basisvorschau", bounded as the output
// bounds them (an unusable text counts as its default).
int CalendarAlarmDays();

// The whole calendar, UTF-8 with CR LF line ends, long lines folded. The events of each
// row in list order:
//  - DTSTART;VALUE=DATE the entry's date; for an open year the same day in the year of
//    `now` (29 February: the last leap year up to it), so the calendar shows this year's
//    anniversary and all after it without inventing a year of birth. A year before 1900
//    starts in the first anniversary from 1900 on, a year after 2200 as an open year does
//    (years some calendar readers cannot take, which would cost the whole file);
//  - RRULE:FREQ=YEARLY. 29 February gives two events, so that every reader shows it on
//    1 March in a common year as the suite does: FREQ=YEARLY;BYMONTHDAY=29;BYMONTH=2 from
//    the leap year, and FREQ=YEARLY from 1 March of the next year with an EXDATE for
//    1 March of each leap year up to 100 years after the later of `now` and the start
//    (UID: LeapDayMarchUid());
//  - SUMMARY the name, with " (*yyyy)" when the year is known; DESCRIPTION the remark when
//    there is one; a VALARM that many days before when `alarmDays` is above 0. Control
//    characters other than tab and line feed are left out of these texts;
//  - UID from CalendarUids().
// A row whose date is no date (the list never holds one) gives no event.
QByteArray CalendarBytes(const QList<CollectorRow> &rows, const CalendarOptions &options);

// One event for publishing to a calendar server, which keeps one event per resource: a
// calendar of the same head holding exactly one VEVENT that CalendarBytes writes for that
// row, with the same UID (counted over the whole list); 29 February gives two.
struct EntryCalendar {
    int row = 0; // in the list given
    QString uid;
    QByteArray bytes;
};

// The property that marks an event the suite wrote to a server (with the suite's PRODID):
// it is known as the suite's own even when the side file that lists it is lost.
inline constexpr char kEventMark[] = "X-QAVIMOR-JAHRESTAG";

// The calendars of every row that gives an event, in list order; each event carries the mark.
QList<EntryCalendar> CalendarPerEntry(const QList<CollectorRow> &rows, const CalendarOptions &options);

// The same calendar with the event's UID set to `uid` (an entry keeps its event, and so the
// event's UID, when its name, date or remark changes).
QByteArray WithUid(const QByteArray &calendarBytes, const QString &uid);

// The UID of each row: a hash of name, date and remark with "@qavimor", so the same entry
// keeps its UID from one export to the next and a calendar that imports the file again
// updates its events in place of doubling them. A row equal to earlier ones gets "-2",
// "-3", ... after the hash, so the UIDs of one file are unique.
QStringList CalendarUids(const QList<CollectorRow> &rows);

// The UID of the 1 March event of a 29 February entry whose other event has `uid`.
QString LeapDayMarchUid(const QString &uid);

// The name the save dialog proposes: the collection's name with ".ics".
QString CalendarFileName(const QString &collectionPath);

} // namespace qav
