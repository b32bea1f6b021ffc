/*
 * Lists the anniversaries of a collection that fall in a window of days around a base date, for
 * the terminal or a panel. runCommand drives it: parseArguments turns the command line into a
 * Request, missing days, base date and collection are taken from the settings or the clock,
 * collectDue builds a DueList from the output's own scan, and one of textForm, jsonForm or
 * waybarForm writes it. The exit code is 2 for a usage error, 1 when the list reports it is not
 * complete, with its error lines on stderr, and 0 otherwise. Before any text reaches a terminal or
 * panel, the helpers replace control characters and escape markup.
 */
#include "duelist.h"

#include "core/dates.h"
#include "core/settings.h"
#include "core/symbolnames.h"
#include "scan.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace qav::cli {

namespace {

// Bounds the window both ways; parseDays rejects anything beyond, and the help text and error
// message name the same -28 to 28.
constexpr int kMaxDays = 28;
// A longer name overflows its line instead of pushing every other line's columns apart.
constexpr int kMaxNameWidth = 40;

Request usageError(const QString &text)
{
    Request r;
    r.action = Request::Action::UsageError;
    r.error = text;
    return r;
}

QString quoted(const QString &text)
{
    return QStringLiteral("»%1«").arg(text);
}

std::optional<int> parseDays(const QString &text)
{
    // At most six digits with an optional sign, so toInt cannot overflow: "+7" gives 7 and "-28"
    // passes, while "29" fails the range check and "1e3" fails the pattern; both give nullopt.
    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]{1,6}$"));
    if (!number.match(text).hasMatch())
        return std::nullopt;
    const int days = text.toInt();
    if (days < -kMaxDays || days > kMaxDays)
        return std::nullopt;
    return days;
}

std::optional<QDate> parseBase(const QString &text)
{
    // TT.MM.JJJJ as the suite reads dates everywhere (one or two digits for day and month).
    static const QRegularExpression form(QStringLiteral("^\\s*[0-9]{1,2}\\.[0-9]{1,2}\\.[0-9]{4}\\s*$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    // The pattern checks only the shape; whether the day exists rests on the validity of what
    // parseDayMonthYear returns.
    const QDate date = parseDayMonthYear(text);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// A terminal or a panel takes control characters as commands; a collection may hold them.
bool isControl(QChar c)
{
    // Besides the Cc category, the Unicode line and paragraph separators U+2028 and U+2029 count
    // as control characters.
    return c.category() == QChar::Other_Control || c == QChar(0x2028) || c == QChar(0x2029);
}

QString printable(const QString &text)
{
    // Clean text is returned as it is, without a copy being made and walked.
    if (std::none_of(text.cbegin(), text.cend(), isControl))
        return text;
    QString out = text;
    // Each character is replaced one for one, so the length stays the same. Tab, newline and
    // carriage return become spaces so that a field stays on its line; any other control character
    // becomes U+FFFD.
    for (QChar &c : out) {
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
        else if (isControl(c))
            c = QChar(0xFFFD);
    }
    return out;
}

// Waybar shows its text and tool tip as Pango markup.
QString markup(const QString &text)
{
    // printable runs first, then <, >, & and quotes are escaped, so Pango shows them as text
    // rather than reading them as tags.
    return printable(text).toHtmlEscaped();
}

QString isoDate(const EntryDate &date)
{
    // With a year this gives e.g. 2024-03-07; without one, month 3 and day 7 give "--03-07".
    if (date.hasYear())
        return date.date().toString(Qt::ISODate);
    // The form of ISO 8601 and vCard for a day without its year.
    return QStringLiteral("--%1-%2")
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QString ageWords(const DueEntry &e)
{
    // simplified trims the age text and collapses runs of whitespace inside it, so column padding
    // does not carry into the tool tip.
    return e.ageText.simplified();
}

QStringList noticeLines(const QString &path, const QList<ScanNotice> &notices, bool standard)
{
    QStringList lines;
    for (const ScanNotice &n : notices) {
        // "QAV20-Ausgabe: Zugriff auf Sammlung nicht möglich" names the window's program.
        QString title = n.title;
        const qsizetype colon = title.indexOf(QLatin1String(": "));
        // "QAV20-Ausgabe: Zugriff auf Sammlung nicht möglich" becomes "Zugriff auf Sammlung nicht
        // möglich". A title that does not start with QAV, or has no ": " after its first
        // character, is kept whole.
        if (title.startsWith(QLatin1String("QAV")) && colon > 0)
            title = title.mid(colon + 2);
        lines << (path.isEmpty() ? title : path + QLatin1String(": ") + title);
        QStringList text = n.text.split(u'\n');
        // The output's start says which of the two was missing.
        if (standard && !text.isEmpty() && text.first() == QLatin1String("Die Sammlung wurde nicht gefunden."))
            text.first() = QStringLiteral("Die Standardsammlung wurde nicht gefunden.");
        // Blank lines are dropped and the rest are trimmed, so each notice gives its title line
        // plus only its non-empty text lines.
        for (const QString &line : std::as_const(text))
            if (!line.trimmed().isEmpty())
                lines << line.trimmed();
    }
    return lines;
}

} // namespace

// Walks the arguments once. The first operand becomes the collection and a second one is a usage
// error; "-" alone and everything after "--" count as operands. --help and --version return at
// once and ignore the arguments after them. Every other fault returns a Request whose action is
// UsageError and whose error is the message. A Request that is not returned early runs with the
// chosen form.
Request parseArguments(const QStringList &arguments)
{
    Request r;
    bool optionsEnd = false;
    bool json = false, waybar = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (optionsEnd || a == QLatin1String("-") || !a.startsWith(u'-')) {
            if (r.named)
                return usageError(QStringLiteral("zu viele Argumente: %1 (nur eine Sammlung)").arg(quoted(a)));
            r.collection = a;
            r.named = true;
            continue;
        }
        if (a == QLatin1String("--")) {
            optionsEnd = true;
            continue;
        }
        // The option's name and, where it is attached, its value.
        QString name = a;
        std::optional<QString> value;
        // "--tage=7" splits into name "--tage" and value "7", and "-t7" into "-t" and "7".
        // "--json=x" gets the value "x" and fails further down, while "-xyz" gets the name "-x"
        // and is an unknown option.
        if (a.startsWith(QLatin1String("--"))) {
            const qsizetype eq = a.indexOf(u'=');
            if (eq > 0) {
                name = a.left(eq);
                value = a.mid(eq + 1);
            }
        } else if (a.size() > 2) {
            name = a.left(2);
            value = a.mid(2);
        }
        const bool takesValue = name == QLatin1String("--tage") || name == QLatin1String("-t") ||
                                name == QLatin1String("--datum") || name == QLatin1String("-d");
        // Without an attached value, the next argument is taken whatever it looks like, so "-t -3"
        // gives -3 days; at the end of the list it is an error.
        if (takesValue && !value) {
            if (i + 1 >= arguments.size())
                return usageError(QStringLiteral("Option %1 verlangt einen Wert").arg(quoted(name)));
            value = arguments[++i];
        }
        // The flag options take no value; with one attached they fall through to the check below
        // the chain.
        if (name == QLatin1String("--help")) {
            if (!value) {
                r.action = Request::Action::Help;
                return r;
            }
        } else if (name == QLatin1String("--version")) {
            if (!value) {
                r.action = Request::Action::Version;
                return r;
            }
        } else if (name == QLatin1String("--json")) {
            if (!value) {
                json = true;
                continue;
            }
        } else if (name == QLatin1String("--waybar")) {
            if (!value) {
                waybar = true;
                continue;
            }
        } else if (name == QLatin1String("--tage") || name == QLatin1String("-t")) {
            r.days = parseDays(*value);
            if (!r.days)
                return usageError(QStringLiteral("ungültige Anzahl Tage %1 (erlaubt: -28 bis 28)").arg(quoted(*value)));
            continue;
        } else if (name == QLatin1String("--datum") || name == QLatin1String("-d")) {
            r.base = parseBase(*value);
            if (!r.base)
                return usageError(QStringLiteral("ungültiges Datum %1 (erwartet: TT.MM.JJJJ)").arg(quoted(*value)));
            continue;
        } else {
            // The message quotes the whole argument, e.g. "--foo=1", not just its name.
            return usageError(QStringLiteral("unbekannte Option %1").arg(quoted(a)));
        }
        // Reached only by a flag option with an attached value, e.g. "--help=x".
        if (value)
            return usageError(QStringLiteral("Option %1 erlaubt keinen Wert").arg(quoted(name)));
    }
    // Checked after all arguments, so the order of the two options does not matter.
    if (json && waybar)
        return usageError(QStringLiteral("»--json« und »--waybar« schließen einander aus"));
    r.form = json ? Form::Json : waybar ? Form::Waybar : Form::Text;
    return r;
}

DueList collectDue(const Clock &clock, const QString &path, bool standard, const QDate &base, int days)
{
    DueList list;
    list.collection = path;
    list.base = base;
    list.days = days;

    // Only the columns the forms show; the rows are made by the output's own scan.
    ScanSettings settings;
    // Weekday, zodiac and elapsed columns are switched off; remark and symbols are on. The
    // positions looked up below index the scan's row cells.
    settings.weekdayOn = false;
    settings.zodiacOn = false;
    settings.elapsedOn = false;
    settings.remarkOn = true;
    settings.symbolsShown = true;
    settings.dateFormat = readDateFormat();
    const QList<Column> columns = columnsFor(settings);
    const qsizetype nameAt = columns.indexOf(Column::Name), dateAt = columns.indexOf(Column::Date),
                    spanAt = columns.indexOf(Column::Span), ageAt = columns.indexOf(Column::Age),
                    remarkAt = columns.indexOf(Column::Remark);

    ScanResult result = ScanCollection(clock).run(path, base, days, settings);
    // A missing path is treated as a collection that was not found, so both end up as failed
    // below.
    if (result.outcome == ScanResult::Outcome::NoPath)
        result.outcome = ScanResult::Outcome::NotFound;
    // The span counts forward, or back when the window looks back.
    std::vector<int> rowDays;
    rowDays.reserve(size_t(result.rows.size()));
    for (const OutputRow &row : std::as_const(result.rows)) {
        const int span = row.cells[spanAt].toInt();
        // With days -5, a row whose span reads 3 gets -3, so rowDays shares the sign of the window
        // and can be compared with the loop's day.
        rowDays.push_back(days < 0 ? -span : span);
    }
    // By day, and within a day as in the collection: one pass per day of the window.
    list.entries.reserve(result.rows.size());
    // With days 7 the passes run over 0 to 7; with -5 they run over -5 to 0. A row whose day lies
    // outside this range is never emitted.
    const int first = std::min(days, 0), last = std::max(days, 0);
    for (int day = first; day <= last; ++day) {
        for (qsizetype i = 0; i < result.rows.size(); ++i) {
            if (rowDays[size_t(i)] != day)
                continue;
            const OutputRow &row = result.rows[i];
            DueEntry e;
            e.name = row.cells[nameAt];
            e.dateText = row.cells[dateAt];
            e.date = row.date;
            e.days = day;
            // The calendar day the entry is due: base 10 March with day -2 gives 8 March.
            e.anniversary = base.addDays(day);
            e.ageText = row.cells[ageAt];
            bool isNumber = false;
            // The number before the first space is the age: "42 Jahre" gives 42. Without a space,
            // indexOf returns -1, left takes the whole text and "42" gives 42. Text that is not a
            // number leaves age empty.
            const int age = QStringView(e.ageText).left(e.ageText.indexOf(u' ')).toInt(&isNumber);
            if (isNumber)
                e.age = age;
            e.remark = row.cells[remarkAt];
            e.symbol = row.symbol;
            list.entries.append(std::move(e));
        }
    }
    // Failed for every outcome but Completed; the notices are still turned into error lines either
    // way.
    list.failed = result.outcome != ScanResult::Outcome::Completed;
    // standard only changes the wording of the not-found line so that it names the default
    // collection.
    list.errorLines = noticeLines(path, scanNotices(result), standard);
    return list;
}

QString daysText(int days)
{
    switch (days) {
    case 0: return QStringLiteral("heute");
    case 1: return QStringLiteral("morgen");
    case -1: return QStringLiteral("gestern");
    // 3 gives "in 3 Tagen", -4 gives "vor 4 Tagen".
    default: return days > 0 ? QStringLiteral("in %1 Tagen").arg(days) : QStringLiteral("vor %1 Tagen").arg(-days);
    }
}

QString rangeText(const QDate &base, int days)
{
    // The earlier date always comes first: base 10 March with -5 days gives from 5 March to 10
    // March.
    const QDate from = days < 0 ? base.addDays(days) : base;
    const QDate to = days < 0 ? base : base.addDays(days);
    return QStringLiteral("vom %1 bis %2").arg(settingDateText(from), settingDateText(to));
}

QByteArray textForm(const DueList &list)
{
    // Control characters are replaced one for one, so the widths are those of the texts.
    qsizetype daysWidth = 0, dateWidth = 0, nameWidth = 0, ageWidth = 0;
    // Each width is the widest text of its column over all entries; names count at most
    // kMaxNameWidth.
    for (const DueEntry &e : list.entries) {
        daysWidth = std::max(daysWidth, daysText(e.days).size());
        dateWidth = std::max(dateWidth, e.dateText.size());
        nameWidth = std::max(nameWidth, std::min<qsizetype>(e.name.size(), kMaxNameWidth));
        ageWidth = std::max(ageWidth, e.ageText.size());
    }
    QString out;
    out.reserve(list.entries.size() * (daysWidth + dateWidth + nameWidth + ageWidth + 16));
    // Appended piece by piece: a line costs no texts of its own.
    const auto column = [&out](const QString &text, qsizetype width) {
        out += text;
        // Pads to the column's width plus two spaces. A text longer than its width, such as a name
        // over 40 characters, gets only the two spaces and shifts the rest of that one line.
        out.resize(out.size() + std::max<qsizetype>(0, width - text.size()) + 2, u' ');
    };
    for (const DueEntry &e : list.entries) {
        const qsizetype start = out.size();
        column(daysText(e.days), daysWidth);
        column(printable(e.dateText), dateWidth);
        column(printable(e.name), nameWidth);
        column(printable(e.ageText), ageWidth);
        out += printable(e.remark);
        qsizetype end = out.size();
        // Trailing padding is removed, so an entry with neither age nor remark ends right after
        // its name. An empty list gives empty output.
        while (end > start && out[end - 1] == u' ')
            --end;
        out.truncate(end);
        out += u'\n';
    }
    return out.toUtf8();
}

QByteArray jsonForm(const DueList &list)
{
    QJsonArray array;
    for (const DueEntry &e : list.entries) {
        QJsonObject o;
        o.insert(QStringLiteral("name"), e.name);
        o.insert(QStringLiteral("date"), isoDate(e.date));
        o.insert(QStringLiteral("anniversary"), e.anniversary.toString(Qt::ISODate));
        o.insert(QStringLiteral("days"), e.days);
        // An age that could not be read is written as JSON null rather than left out, so every
        // object has the same keys.
        o.insert(QStringLiteral("age"), e.age ? QJsonValue(*e.age) : QJsonValue(QJsonValue::Null));
        o.insert(QStringLiteral("remark"), e.remark);
        o.insert(QStringLiteral("symbol"), e.symbol);
        o.insert(QStringLiteral("symbolName"), symbolName(e.symbol));
        array.append(o);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

QString waybarClass(const DueList &list)
{
    // Checked in order: a failure wins over an empty list, and an entry due today wins over the
    // window's direction.
    if (list.failed)
        return QStringLiteral("fehler");
    if (list.entries.isEmpty())
        return QStringLiteral("keine");
    for (const DueEntry &e : list.entries)
        if (e.days == 0)
            return QStringLiteral("heute");
    return list.days < 0 ? QStringLiteral("vergangen") : QStringLiteral("bald");
}

QByteArray waybarForm(const DueList &list)
{
    QStringList tip;
    QString text;
    // On failure the text is "!" and the tool tip holds only the error lines.
    if (list.failed) {
        text = QStringLiteral("!");
        for (const QString &line : list.errorLines)
            tip << markup(line);
    } else {
        // The range line is written unescaped; the other texts from entries or notices pass
        // through markup.
        tip << QStringLiteral("Jahrestage ") + rangeText(list.base, list.days);
        if (list.entries.isEmpty())
            tip << markup(summaryCaption(0, list.days));
        for (const DueEntry &e : list.entries) {
            QString line = daysText(e.days) + QLatin1String(": ") + markup(e.name);
            if (!e.ageText.isEmpty())
                line += QLatin1String(" (") + markup(ageWords(e)) + u')';
            if (!e.remark.isEmpty())
                line += QStringLiteral(" – ") + markup(e.remark);
            tip << line;
        }
        // An empty text hides the module: nothing due, nothing in the panel.
        if (!list.entries.isEmpty())
            text = QString::number(list.entries.size());
        // A scan can complete and still leave notices; they follow the entries in the tool tip.
        if (!list.errorLines.isEmpty()) {
            for (const QString &line : list.errorLines)
                tip << markup(line);
        }
    }
    QJsonObject o;
    o.insert(QStringLiteral("text"), text);
    o.insert(QStringLiteral("tooltip"), tip.join(u'\n'));
    o.insert(QStringLiteral("class"), waybarClass(list));
    // Waybar reads one object per line.
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

QString helpText()
{
    return QStringLiteral("Aufruf: qavimor [OPTION]... [SAMMLUNG]\n"
                          "Zeigt die Jahrestage einer Sammlung, die im Vorschauzeitraum fällig sind, so wie die\n"
                          "Ausgabe sie findet. Ohne SAMMLUNG wird die Standardsammlung der Einstellungen durchsucht.\n"
                          "\n"
                          "  -t, --tage=N             Vorschau von N Tagen (-28 bis 28; negativ: zurück);\n"
                          "                           ohne die Option gelten die Vorschautage der Einstellungen\n"
                          "  -d, --datum=TT.MM.JJJJ   vom genannten Tag aus statt von heute\n"
                          "      --json               als JSON-Liste von Objekten mit name, date, anniversary,\n"
                          "                           days, age, remark, symbol und symbolName\n"
                          "      --waybar             als ein JSON-Objekt für ein Waybar-Modul (text, tooltip,\n"
                          "                           class)\n"
                          "      --help               diese Hilfe anzeigen und beenden\n"
                          "      --version            Versionsangabe anzeigen und beenden\n"
                          "\n"
                          "Die Textform zeigt je fälligem Eintrag eine Zeile: Tage bis zum Jahrestag, Datum,\n"
                          "Name, Alter und Bemerkung, nach dem Tag geordnet; ist nichts fällig, bleibt sie leer.\n"
                          "In der Waybar-Form ist text die Anzahl der fälligen Einträge (leer, wenn keiner fällig\n"
                          "ist) und class eines von »heute«, »bald«, »vergangen«, »keine« oder »fehler«.\n"
                          "qavimor schreibt nichts, weder in die Sammlung noch in die Einstellungen.\n"
                          "\n"
                          "Rückgabewert:\n"
                          "  0  fertig, mit oder ohne fällige Einträge\n"
                          "  1  die Sammlung ließ sich nicht (ganz) lesen, oder die Ausgabe nicht schreiben\n"
                          "  2  falscher Aufruf\n");
}

QString versionText()
{
    return QStringLiteral("qavimor (Qavimor 2.0) %1\n").arg(QStringLiteral(QAV_VERSION));
}

Outcome runCommand(const QStringList &arguments, const Clock &clock)
{
    Outcome o;
    const Request request = parseArguments(arguments);
    switch (request.action) {
    case Request::Action::Help: o.out = helpText().toUtf8(); return o;
    case Request::Action::Version: o.out = versionText().toUtf8(); return o;
    case Request::Action::UsageError:
        o.exitCode = 2;
        o.err = QStringLiteral("%1: %2\nMehr dazu mit »%1 --help«.\n")
                    .arg(QLatin1String(kProgramName), request.error)
                    .toUtf8();
        return o;
    case Request::Action::Run: break;
    }
    // Each part of the request that was not given falls back to the settings or the clock.
    const int days = request.days ? *request.days : readPreviewDays();
    const QDate base = request.base ? *request.base : clock.today();
    const QString path = request.named ? request.collection : readText(setting::output::Standardsammlung);
    // Without a named collection the default one is scanned, and the flag rewords its not-found
    // notice.
    const DueList list = collectDue(clock, path, !request.named, base, days);
    switch (request.form) {
    case Form::Text: o.out = textForm(list); break;
    case Form::Json:
        // After a failure stdout stays empty instead of holding an empty array; the reason goes to
        // stderr below. The text and Waybar forms are written either way.
        if (!list.failed)
            o.out = jsonForm(list);
        break;
    case Form::Waybar: o.out = waybarForm(list); break;
    }
    if (!list.complete()) {
        o.exitCode = 1;
        QString err;
        // The program name comes before the first line only, e.g. "<name>: first line" followed by
        // the remaining lines without it.
        for (const QString &line : list.errorLines)
            err += (err.isEmpty() ? QLatin1String(kProgramName) + QLatin1String(": ") : QString()) + printable(line) +
                   u'\n';
        o.err = err.toUtf8();
    }
    return o;
}

} // namespace qav::cli
