#pragma once

// The anniversaries due in a window of days, for terminals, panels and scripts: the
// command line read, the output's own scan run, and the list written in one of three
// forms. No window, no display; nothing is ever written to a file or to the settings.

#include "core/clock.h"
#include "core/entrydate.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace qav::cli {

inline constexpr auto kProgramName = "qavimor";

enum class Form { Text, Json, Waybar };

// What the command line asks for.
struct Request {
    enum class Action { Run, Help, Version, UsageError };
    Action action = Action::Run;
    QString error;           // the usage error, without the program's name
    std::optional<int> days; // none: the preview days of the settings
    std::optional<QDate> base;
    QString collection; // empty: the standard collection of the settings
    bool named = false;
    Form form = Form::Text;
};
// GNU style: options anywhere before "--", "--tage=N" or "--tage N" ("-t N", "-tN"), the
// value taken whole even when it starts with "-"; --help and --version act where they stand.
Request parseArguments(const QStringList &arguments);

// One due entry, as the output's scan made its row.
struct DueEntry {
    QString name;
    QString dateText; // the list's date column (the settings' date format)
    EntryDate date;
    QDate anniversary; // the day it falls on within the window
    int days = 0;      // from the base date to it; negative when it lies before
    std::optional<int> age;
    QString ageText; // the list's age column ("56  Jahre"), empty without a year
    QString remark;
    int symbol = 0; // 1..56
};

struct DueList {
    QString collection;
    QDate base;
    int days = 0;
    QList<DueEntry> entries; // in the order of their day, then of the collection
    // The collection could not be read (entries empty), or only up to an entry whose date
    // is no date (the entries before it are kept).
    bool failed = false;
    QString errorTitle;
    QStringList errorLines;
    bool complete() const { return !failed && errorLines.isEmpty(); }
};

// Scans `path` (the standard collection when `standard`) for the entries due in `days`
// around `base`, with the output's scan and the settings' date format.
DueList collectDue(const Clock &clock, const QString &path, bool standard, const QDate &base, int days);

// "heute", "morgen", "in 3 Tagen", "gestern", "vor 3 Tagen".
QString daysText(int days);
// The first and last day of the window ("vom 14.12.2026 bis 21.12.2026").
QString rangeText(const QDate &base, int days);

QByteArray textForm(const DueList &list);
QByteArray jsonForm(const DueList &list);
QByteArray waybarForm(const DueList &list);
// The waybar class: "heute", "bald", "vergangen", "keine" or "fehler".
QString waybarClass(const DueList &list);

QString helpText();
QString versionText();

// A whole run: what goes to standard output and standard error, and the exit status
// (0 done, 1 the collection could not be read, 2 usage error).
struct Outcome {
    int exitCode = 0;
    QByteArray out;
    QByteArray err;
};
Outcome runCommand(const QStringList &arguments, const Clock &clock);

} // namespace qav::cli
