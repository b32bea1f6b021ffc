#pragma once

// The scan of one collection for the anniversaries due in a window of days around a
// base date: plain data in, plain rows out, so it runs (and is tested) without a window.

#include "core/clock.h"
#include "core/collectionfile.h"
#include "core/entrydate.h"
#include "widgets/dialogs.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace qav {

// Which optional columns the list has (fixed when the window is loaded) and how cells look.
struct ScanSettings {
    bool weekdayOn = true;
    bool zodiacOn = true;
    bool remarkOn = true;
    bool elapsedOn = true;
    bool symbolsShown = false;
    QString dateFormat = QStringLiteral("dd.mm.yyyy");
};

// The column kinds of the list, in their fixed order; a switched-off column does not exist.
enum class Column { Name, Date, Span, Weekday, Age, Zodiac, Remark, ElapsedDays, ElapsedWeeks, ElapsedMonths };
QList<Column> columnsFor(const ScanSettings &settings);
QString columnHeader(Column column);
QStringList columnHeaders(const ScanSettings &settings);
// The header as a screen reader names it: the shown text, made distinct where two columns
// show the same ("Dif. Tage" until the anniversary and since the date).
QString columnAccessibleHeader(Column column);
QStringList columnAccessibleHeaders(const ScanSettings &settings);

// How much of a name or remark the list shows, and its tool tip. A person reads no
// more, and laying out a text of megabytes would freeze the window; the collection keeps
// the whole text.
inline constexpr int kCellTextLength = 256;
inline constexpr int kTipTextLength = 1024;
inline constexpr int kTipLineLength = 80;
// `text` when it has at most `length` characters, else its start with "…", `length` in all.
QString cutText(const QString &text, int length = kCellTextLength);
// The tool tip of a cut cell: up to kTipTextLength characters, in lines of about
// kTipLineLength (broken at a blank where there is one).
QString tipText(const QString &text);

// One row of the list: one text per existing column, the symbol picture (0 = none) and
// the entry's date. `tips` is empty, or holds per column the tool tip of a cut cell.
struct OutputRow {
    QStringList cells;
    QStringList tips;
    int symbol = 0;
    EntryDate date;
};

struct ScanResult {
    enum class Outcome {
        NoPath,      // nothing to scan; nothing changes
        NotFound,    // no such file; the list keeps its rows
        Version1,    // a ".dat" file of the old format; the list keeps its rows
        ForeignType, // neither ".qav" nor ".qvb": the list is emptied, the caller's path too
        Completed,   // read to the end, or up to an entry whose date is no date
        Failed,      // the file could not be read: error box and program end
    };
    Outcome outcome = Outcome::NoPath;
    QList<OutputRow> rows;
    int read = 0;
    int shown = 0;
    // The entry whose date is no date; reading stopped there (the rows before it stay).
    bool stoppedAtInvalidDate = false;
    QString invalidName;
    QString invalidDate;
    int errorCode = 0;
};

class ScanCollection {
public:
    explicit ScanCollection(const Clock &clock) : m_clock(clock) {}

    // What the scan of `path` would meet before reading: NoPath, NotFound, Version1,
    // ForeignType, or Completed when the file can be read as a collection.
    static ScanResult::Outcome check(const QString &path);

    // Reads `path` and builds the rows of the entries whose anniversary lies within
    // `days` (negative: looking back) of `base`. `pump` is called now and then so the
    // window stays responsive.
    ScanResult run(const QString &path, const QDate &base, int days, const ScanSettings &settings,
                   const std::function<void()> &pump = {}) const;

    // The row of one entry that is due, given its date and the occurrence of its anniversary.
    OutputRow makeRow(const CollectionEntry &entry, const EntryDate &date, const Occurrence &occurrence,
                      const ScanSettings &settings) const;

private:
    const Clock &m_clock;
};

// Elapsed counts from `from` to `to` (negative when `to` lies before `from`).
int weeksBetween(const QDate &from, const QDate &to); // Sundays after `from` up to and including `to`
int monthsBetween(const QDate &from, const QDate &to);

// A count with its unit ("1  Tag", "2  Tage"): singular only for exactly 1.
QString countText(int n, const char *singular, const char *plural);

// The texts of the summary line and of status panel 2.
QString summaryCaption(int shown, int days);
QColor summaryColour(int shown, int days);
QString countersText(int shown, int read);

// The values of the settings every scan reads: the preview days (-28..28; a stored text that
// is no number gives the default) and the date format of the date column.
int readPreviewDays();
QString readDateFormat();

// A message box the scan asks the window to show.
struct ScanNotice {
    QString title;
    QString text;
    MsgIcon icon = MsgIcon::Critical;
    bool beep = true;
};
// The boxes for an outcome, in the order they appear (empty when there is none).
QList<ScanNotice> scanNotices(const ScanResult &result);
// The detail text of an error code in the scan's error boxes.
QString scanErrorDetail(int code);

} // namespace qav
