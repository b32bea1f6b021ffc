#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "exchange/icalexport.h"

#include <functional>
#include <optional>

class QWidget;

namespace qav {

struct CollectorRow;

// The forms of the export, numbered as the options of the wizard's first page.
enum class ExportKind { OldFormat = 0, Database = 1, BirthdayList = 2, Calendar = 3 };

// The birthday list (pages 4 and 5). Name and date are always written.
struct BirthdayListOptions {
    bool dateFirst = false; // "&Datum, Name"
    bool comma = true;      // ", " after the first field, else two blanks
    bool remark = false;
    bool zodiac = false;
};

// The delimited file for a database (pages 1 and 2), fields in this order.
struct DatabaseOptions {
    QString delimiter = QStringLiteral(",");
    bool name = true;
    bool date = true;
    bool remark = true;
    bool zodiac = false;
    bool symbol = false;
};

struct ExportOptions {
    ExportKind kind = ExportKind::BirthdayList;
    BirthdayListOptions list;
    DatabaseOptions database;
    CalendarOptions calendar;
    bool openAfter = false; // "ö&ffnen"
};

// The export files in the text form of collections: Windows-1252, CR LF after every line,
// one line per row in list order; the date as the list shows it ("----" for an open year).
QByteArray BirthdayListBytes(const QList<CollectorRow> &rows, const BirthdayListOptions &options);
// The chosen fields in their order with the delimiter between them (none before the
// first). A field beginning with "=", "+", "-", "@", a tab or a carriage return gets an
// apostrophe before it, so a spreadsheet does not take it for a formula (only here: the
// other forms and the collection keep the text as it is). A field holding the (non-empty)
// delimiter, a double quote or a line break is enclosed in double quotes and its double
// quotes are doubled (RFC 4180), so every line keeps its number of fields for a CSV reader
// (a collection written by another program may hold a double quote).
QByteArray DatabaseFileBytes(const QList<CollectorRow> &rows, const DatabaseOptions &options);
// The line format before 2.0: the name, two blanks, the date (its last ten characters).
QByteArray OldFormatBytes(const QList<CollectorRow> &rows);
// The bytes of the chosen form (the calendar's: CalendarBytes()).
QByteArray ExportBytes(const QList<CollectorRow> &rows, const ExportOptions &options);

// ---- The wizard's pages ----------------------------------------------------------------

// The page shown and the state of "< &Zurück" and "&Weiter >".
struct WizardPage {
    static constexpr int kFirst = 0;
    static constexpr int kLast = 7;
    static constexpr int kSave = 6;
    int page = kFirst;
    bool next = true;
    bool back = false;
    bool operator==(const WizardPage &) const = default;
};

// "&Weiter >" and "< &Zurück" with the option of the first page. The paths:
// birthday list 0 -> 4 -> 5 -> 6, database 0 -> 1 -> 2 -> 3 -> 6, old format 0 -> 7 -> 6,
// calendar 0 -> 6 (it has no options); Back retraces them.
WizardPage NextPage(WizardPage at, ExportKind kind);
WizardPage BackPage(WizardPage at, ExportKind kind);
// After an export the wizard starts again at its first page.
WizardPage FirstPage();

// ---- Saving ----------------------------------------------------------------------------

enum class ExportOutcome {
    Written,
    Cancelled, // the save dialog or the overwrite question: nothing written
    Failed,    // the write error box was shown; any old file is as it was
    Nothing,   // an empty path
};

// The save dialog of "&Sichern" for the chosen form, proposing `fileName` when given;
// nullopt when cancelled.
std::optional<QString> ChooseExportFile(QWidget *parent, ExportKind kind, const QString &fileName = {});

// Writes `bytes` to `path` (the common steps of the three writers): the overwrite
// question for an existing file, then the whole file at once or nothing (a folder, a FIFO
// or a device in the way, a full disk: the write error box). With `openAfter` the file is
// then handed to `open` (the desktop's text editor).
ExportOutcome WriteExportFile(QWidget *parent, const QString &path, const QByteArray &bytes, bool openAfter = false,
                              const std::function<void(const QString &)> &open = {});

// The writers of the forms.
ExportOutcome WriteBirthdayList(QWidget *parent, const QString &path, const QList<CollectorRow> &rows,
                                const ExportOptions &options, const std::function<void(const QString &)> &open = {});
ExportOutcome WriteDatabaseFile(QWidget *parent, const QString &path, const QList<CollectorRow> &rows,
                                const ExportOptions &options, const std::function<void(const QString &)> &open = {});
ExportOutcome WriteOldFormat(QWidget *parent, const QString &path, const QList<CollectorRow> &rows,
                             const ExportOptions &options, const std::function<void(const QString &)> &open = {});
// With "ö&ffnen" the desktop opens the file in its calendar program.
ExportOutcome WriteCalendar(QWidget *parent, const QString &path, const QList<CollectorRow> &rows,
                            const ExportOptions &options, const std::function<void(const QString &)> &open = {});

// A stored window position (twips) on a screen: below 0 becomes 0, beyond the screen's
// extent the screen's extent minus the window's.
int ClampedPosition(int stored, int screenExtent, int windowExtent);

// Opens a file in the desktop's text editor (the program the desktop uses for it).
void OpenInTextEditor(const QString &path);

} // namespace qav
