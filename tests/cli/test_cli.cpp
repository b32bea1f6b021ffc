// qavimor, the due list on the command line: its three forms against the output's own scan
// of the same collection on the same days (the real program under faketime, its JSON read
// back by Python), its command line, its errors, and that it writes nothing.
#include "duelist.h"
#include "scan.h"
#include "testsupport.h"

#include "core/settings.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace qav;
using namespace qav::test;

namespace {

// A common year: 29 February counts on 1 March.
const QDate kToday(2027, 2, 26);

// Path of the built program under binDir(); initTestCase fails early if it is not executable
// there, so every run below starts a real binary.
QString program()
{
    return binDir() + QStringLiteral("/qavimor");
}

// Whatever file the settings store reports; writeSettings overwrites it before each test, so the
// program under test reads the fixture's settings and not a user's.
QString settingsFile()
{
    return SettingsStore::instance().filePath();
}

// Starts the program with faketime set to 10:00 on the given day. For kToday the string passed is
// "2027-02-26 10:00:00", so the program's "today" matches the FixedClock used by scanned().
RunResult runAt(const QDate &today, const QStringList &args)
{
    const QProcessEnvironment env =
        environment(fakeTimeAt(today.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 10:00:00")));
    return run(program(), args, env);
}

// The JSON the program wrote, as Python's reader gives it back.
QJsonDocument readBack(const QByteArray &json, const QString &folder)
{
    // Writes the bytes to answer.json, which each call overwrites, and lets python3's json.tool
    // re-emit them. A failed write or a non-zero exit of json.tool gives a null document, so the
    // caller's isArray or isObject check fails. A parse error of json.tool's output is only warned
    // about.
    const QString file = folder + QStringLiteral("/answer.json");
    if (!writeFile(file, json))
        return {};
    const RunResult r =
        run(QStringLiteral("python3"), {QStringLiteral("-m"), QStringLiteral("json.tool"), file}, environment());
    if (r.exitCode != 0) {
        qWarning("json.tool: %s", r.err.constData());
        return {};
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(r.out, &error);
    if (error.error != QJsonParseError::NoError)
        qWarning("%s", qPrintable(error.errorString()));
    return doc;
}

// What the output's scan finds, in the program's order (by day, then as in the collection).
struct Expected {
    // Cells as the scan formats them for the text list; days is signed, negative when looking
    // back.
    QString name, dateCell, ageCell, remark;
    int days = 0;
    int symbol = 0;
    EntryDate date;
};

// Runs the same scan the output uses, with a FixedClock at today, the date format from the
// settings and symbols on, and picks each cell by its index in columnsFor(s), so a change of
// column order does not break the lookup.
QList<Expected> scanned(const QString &path, const QDate &today, const QDate &base, int days)
{
    ScanSettings s;
    s.dateFormat = readDateFormat();
    s.symbolsShown = true;
    const QList<Column> columns = columnsFor(s);
    const FixedClock clock(today);
    const ScanResult r = ScanCollection(clock).run(path, base, days, s);
    QList<Expected> out;
    for (const OutputRow &row : r.rows) {
        Expected e;
        e.name = row.cells[columns.indexOf(Column::Name)];
        e.dateCell = row.cells[columns.indexOf(Column::Date)];
        e.ageCell = row.cells[columns.indexOf(Column::Age)];
        e.remark = row.cells[columns.indexOf(Column::Remark)];
        const int span = row.cells[columns.indexOf(Column::Span)].toInt();
        // The span cell holds an unsigned distance, so it is negated for a backward window: days
        // -3 and span "1" give -1.
        e.days = days < 0 ? -span : span;
        e.symbol = row.symbol;
        e.date = row.date;
        out << e;
    }
    // Stable, so entries on the same day keep their collection order, which is the order the
    // program prints.
    std::stable_sort(out.begin(), out.end(), [](const Expected &a, const Expected &b) { return a.days < b.days; });
    return out;
}

// Content and modification time of one watched path; -1 in both times means stat failed, so a path
// that stays missing still compares equal.
struct FileState {
    QByteArray bytes;
    qint64 sec = -1, nsec = -1;
    bool operator==(const FileState &) const = default;
};

FileState stateOf(const QString &path)
{
    FileState s;
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return s;
    s.sec = st.st_mtim.tv_sec;
    s.nsec = st.st_mtim.tv_nsec;
    // A directory is compared by the names it lists, hidden ones included, so a new file beside
    // the settings or the collection changes the state.
    if (!S_ISDIR(st.st_mode))
        s.bytes = readBytes(path);
    else
        s.bytes = QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System).join(u'/').toUtf8();
    return s;
}

} // namespace

// Each data-driven slot reads its rows from the matching _data slot; m_dir holds the fixture
// collection and every answer.json written by readBack.
class TestCli : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void formsAgainstScan_data();
    void formsAgainstScan();
    void arguments_data();
    void arguments();
    void usageErrors_data();
    void usageErrors();
    void helpAndVersion();
    void unreadable_data();
    void unreadable();
    void stopsAtNoDate();
    void writesNothing();

private:
    void writeSettings(const QByteArray &browser);
    QTemporaryDir m_dir;
    QString m_collection;
};

void TestCli::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(QFileInfo(program()).isExecutable(), qPrintable(program()));
    // Without faketime the program's day cannot be fixed, and without python3 readBack cannot
    // work, so the whole suite is skipped rather than failed.
    if (fakeTimeLibrary().isEmpty())
        QSKIP("faketime is not installed");
    if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
        QSKIP("python3 is not installed");
    // The file name has spaces and an umlaut, and the entries carry an umlaut, a euro sign, "&"
    // and "<Co>", an escape sequence, a tab and a bell, a date without a year, 29 February and
    // dates just before and after kToday.
    m_collection = m_dir.filePath(QStringLiteral("Familie und Freunde.qav"));
    QVERIFY(writeCollection(m_collection, {
                                              line(QStringLiteral("Anna Müller"), QStringLiteral("26.02.1970"), {}, 1,
                                                   QStringLiteral("Torte für 20 € bestellen")),
                                              line(QStringLiteral("Außerhalb"), QStringLiteral("06.03.1980")),
                                              line(QStringLiteral("Bernd & <Co>"), QStringLiteral("01.03.1990"), {}, 7),
                                              line(QStringLiteral("Lea Schaltjahr"), QStringLiteral("29.02.2000")),
                                              line(QStringLiteral("Ohne Jahr"), QStringLiteral("27.02.----"), {}, 99),
                                              line(QStringLiteral("Letzter Tag"), QStringLiteral("05.03.1980")),
                                              line(QStringLiteral("Gestern"), QStringLiteral("25.02.1985")),
                                              line(QStringLiteral("Steuer\x1b[31mrot"), QStringLiteral("28.02.1975"),
                                                   {}, 3, QStringLiteral("Tab\tund\x07Klingel")),
                                              line(QStringLiteral("Karl Neujahr"), QStringLiteral("02.01.1950")),
                                          }));
}

void TestCli::init()
{
    // Run before every test function, so settings changed by one test, such as the named or
    // standard cases, do not reach the next.
    writeSettings("Basisvorschau=7\n");
}

void TestCli::writeSettings(const QByteArray &browser)
{
    // The extra text lands inside the [Browser] group after the default collection line, so it
    // must end in a newline. The fixed Lastcall value lets writesNothing notice if the program
    // stamps the file.
    QVERIFY(writeFile(settingsFile(), "[Browser]\nStandardsammlung=" + m_collection.toUtf8() + "\n" + browser +
                                          "[Ausgabe]\nLastcall=01.01.2027\n"));
}

// The counts are traced from the fixture. From 26.02.2027 over 7 days: Anna (0), Ohne Jahr (1),
// Steuer (2), Bernd and Lea on 1 March (3), Letzter Tag (7), which makes 6, with Außerhalb on day
// 8 left out. Over 3 days the last one drops, leaving 5. From 27.02.2028 over 2 days: Ohne Jahr,
// Steuer and Lea on 29 February, which makes 3.
void TestCli::formsAgainstScan_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QDate>("base");
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("count"); // a check of the fixture itself
    const QStringList none;
    QTest::newRow("settings' preview") << none << kToday << 7 << 6;
    QTest::newRow("three days") << QStringList{QStringLiteral("--tage"), QStringLiteral("3")} << kToday << 3 << 5;
    QTest::newRow("today only") << QStringList{QStringLiteral("-t0")} << kToday << 0 << 1;
    QTest::newRow("looking back") << QStringList{QStringLiteral("--tage=-3")} << kToday << -3 << 2;
    QTest::newRow("over the year's end") << QStringList{QStringLiteral("--datum"), QStringLiteral("30.12.2026")}
                                         << QDate(2026, 12, 30) << 7 << 1;
    QTest::newRow("leap year, named collection")
        << QStringList{QStringLiteral("-d"), QStringLiteral("27.02.2028"), QStringLiteral("-t"), QStringLiteral("2")}
        << QDate(2028, 2, 27) << 2 << 3;
}

void TestCli::formsAgainstScan()
{
    QFETCH(QStringList, args);
    QFETCH(QDate, base);
    QFETCH(int, days);
    QFETCH(int, count);
    // Only the "named" row passes the collection as an argument; the settings' collection is
    // replaced by a path that does not exist, so a wrong choice would fail.
    if (QString::fromLatin1(QTest::currentDataTag()).contains(QLatin1String("named"))) {
        // The collection on the command line, the settings' one missing.
        writeSettings("Basisvorschau=7\nStandardsammlung=/nirgends.qav\n");
        args << m_collection;
    }
    // Always scanned with kToday as the current day, like the program under faketime, even when
    // the row moves the base date.
    const QList<Expected> expected = scanned(m_collection, kToday, base, days);
    QCOMPARE(expected.size(), count);

    // JSON, read back by Python.
    const RunResult json = runAt(kToday, QStringList(args) << QStringLiteral("--json"));
    QVERIFY2(json.finished && json.exitCode == 0, json.err.constData());
    // A successful run must be silent on stderr, not just exit 0.
    QVERIFY(json.err.isEmpty());
    const QJsonDocument doc = readBack(json.out, m_dir.path());
    QVERIFY(doc.isArray());
    const QJsonArray array = doc.array();
    QCOMPARE(array.size(), expected.size());
    for (int i = 0; i < array.size(); ++i) {
        const QJsonObject o = array[i].toObject();
        const Expected &e = expected[i];
        QCOMPARE(o.value(QStringLiteral("name")).toString(), e.name);
        // The default -100 makes a missing "days" key fail instead of passing as 0.
        QCOMPARE(o.value(QStringLiteral("days")).toInt(-100), e.days);
        // The anniversary is base plus the signed distance: base 30.12.2026 and 3 days give
        // "2027-01-02".
        QCOMPARE(o.value(QStringLiteral("anniversary")).toString(), base.addDays(e.days).toString(Qt::ISODate));
        const QString date = o.value(QStringLiteral("date")).toString();
        // The list's "dd.mm.yyyy" (or "dd.mm.----") as ISO 8601 ("--mm-dd" without a year).
        const QStringList dmy = e.dateCell.split(u'.');
        QCOMPARE(dmy.size(), 3);
        // "26.02.1970" must appear as "1970-02-26", and "27.02.----" as "--02-27", because the
        // four dashes are replaced by a single "-".
        QCOMPARE(date, (e.date.hasYear() ? dmy[2] : QStringLiteral("-")) + u'-' + dmy[1] + u'-' + dmy[0]);
        // age is JSON null exactly when the list shows no age, and otherwise it is the number
        // shown before two spaces and "Jahre".
        QCOMPARE(o.value(QStringLiteral("age")).isNull(), e.ageCell.isEmpty());
        if (!e.ageCell.isEmpty())
            QCOMPARE(QString::number(o.value(QStringLiteral("age")).toInt()) + QStringLiteral("  Jahre"), e.ageCell);
        QCOMPARE(o.value(QStringLiteral("remark")).toString(), e.remark);
        QCOMPARE(o.value(QStringLiteral("symbol")).toInt(), e.symbol);
        QVERIFY(!o.value(QStringLiteral("symbolName")).toString().isEmpty());
    }

    // Text: one aligned line per entry, in UTF-8 whatever the locale (the test's is C).
    const RunResult text = runAt(kToday, args);
    QVERIFY2(text.finished && text.exitCode == 0, text.err.constData());
    // The fixture's escape, bell and tab characters must not reach the terminal in any form.
    QVERIFY(!text.out.contains('\x1b') && !text.out.contains('\a') && !text.out.contains('\t'));
    const QStringList lines = QString::fromUtf8(text.out).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), expected.size());
    qsizetype nameColumn = -1;
    for (int i = 0; i < lines.size(); ++i) {
        const Expected &e = expected[i];
        const QString &l = lines[i];
        // Each line opens with the day text and two spaces, in the scan's order.
        QVERIFY2(l.startsWith(cli::daysText(e.days) + QLatin1String("  ")), qPrintable(l));
        QVERIFY2(l.contains(QLatin1String("  ") + e.dateCell + QLatin1String("  ")), qPrintable(l));
        // An escape character in a name is expected as U+FFFD in the text.
        const QString shownName = QString(e.name).replace(QChar(0x1b), QChar(0xFFFD));
        // The name must follow two spaces and sit at the same offset on every line; the first line
        // fixes that column.
        const qsizetype at = l.indexOf(QLatin1String("  ") + shownName);
        QVERIFY2(at > 0, qPrintable(l));
        if (nameColumn < 0)
            nameColumn = at;
        QCOMPARE(at, nameColumn); // aligned
        QVERIFY2(l.contains(e.ageCell), qPrintable(l));
        QVERIFY(!l.endsWith(u' '));
    }
    // Checked as raw UTF-8 bytes, because the test's C locale must not turn ü or € into other
    // bytes.
    if (expected.size() > 0 && expected[0].name.startsWith(QLatin1String("Anna")))
        QVERIFY(text.out.contains("Anna M\xc3\xbcller") && text.out.contains("20 \xe2\x82\xac bestellen"));

    // Waybar: one object on one line, its texts as Pango markup.
    const RunResult waybar = runAt(kToday, QStringList(args) << QStringLiteral("--waybar"));
    QVERIFY2(waybar.finished && waybar.exitCode == 0, waybar.err.constData());
    // One newline, at the end, so that a status bar reading line by line gets exactly one object.
    QCOMPARE(waybar.out.count('\n'), 1);
    QVERIFY(waybar.out.endsWith('\n'));
    const QJsonDocument panel = readBack(waybar.out, m_dir.path());
    QVERIFY(panel.isObject());
    const QJsonObject o = panel.object();
    // text is the entry count, or empty when none is due.
    QCOMPARE(o.value(QStringLiteral("text")).toString(),
             expected.isEmpty() ? QString() : QString::number(expected.size()));
    // The class is chosen in this order: "heute" if any entry falls on day 0, else "keine" if
    // nothing is due, else "vergangen" for a backward window, else "bald". "looking back" gives
    // heute because Anna is on day 0, and "over the year's end" gives bald.
    const bool today = std::any_of(expected.begin(), expected.end(), [](const Expected &e) { return e.days == 0; });
    QCOMPARE(o.value(QStringLiteral("class")).toString(), today                ? QStringLiteral("heute")
                                                          : expected.isEmpty() ? QStringLiteral("keine")
                                                          : days < 0           ? QStringLiteral("vergangen")
                                                                               : QStringLiteral("bald"));
    const QString tooltip = o.value(QStringLiteral("tooltip")).toString();
    QVERIFY2(tooltip.startsWith(QStringLiteral("Jahrestage ") + cli::rangeText(base, days)), qPrintable(tooltip));
    // One newline per entry and at least one; six entries give six newlines.
    QCOMPARE(tooltip.count(u'\n'), qMax<qsizetype>(1, expected.size()));
    for (const Expected &e : expected)
        QVERIFY2(tooltip.contains(cli::daysText(e.days) + QLatin1String(": ") +
                                  QString(e.name).replace(QChar(0x1b), QChar(0xFFFD)).toHtmlEscaped()),
                 qPrintable(tooltip));
    QVERIFY(!tooltip.contains(QLatin1String("<Co>")) && !tooltip.contains(QChar(0x1b)));
}

void TestCli::arguments_data()
{
    QTest::addColumn<QStringList>("args");
    // 99 lies outside the allowed range of -28 to 28, so it can stand for "not given" through
    // value_or(99) in arguments().
    QTest::addColumn<int>("days"); // 99: none given
    QTest::addColumn<QDate>("base");
    QTest::addColumn<QString>("collection");
    QTest::addColumn<int>("form");
    const int none = 99;
    const int text = int(cli::Form::Text), json = int(cli::Form::Json), waybar = int(cli::Form::Waybar);
    QTest::newRow("nothing") << QStringList() << none << QDate() << QString() << text;
    QTest::newRow("negative value") << QStringList{"--tage", "-5"} << -5 << QDate() << QString() << text;
    // Attached values work on short options, and the date takes single-digit day and month:
    // "-d1.3.2027" gives 1 March 2027.
    QTest::newRow("attached") << QStringList{"-t+3", "-d1.3.2027"} << 3 << QDate(2027, 3, 1) << QString() << text;
    QTest::newRow("with =") << QStringList{"--tage=28", "--datum=29.02.2028", "--json"} << 28 << QDate(2028, 2, 29)
                            << QString() << json;
    // A repeated option does not fail: the last value given is the one kept.
    QTest::newRow("last wins") << QStringList{"-t", "1", "-t", "-28", "--waybar"} << -28 << QDate() << QString()
                               << waybar;
    QTest::newRow("collection anywhere") << QStringList{"a b.qav", "--json"} << none << QDate() << "a b.qav" << json;
    // After "--" a leading dash is part of a file name, not an option, including Qt's own
    // "-platform".
    QTest::newRow("after --") << QStringList{"--", "-name.qav"} << none << QDate() << "-name.qav" << text;
    QTest::newRow("Qt's option after --") << QStringList{"--", "-platform"} << none << QDate() << "-platform" << text;
}

void TestCli::arguments()
{
    QFETCH(QStringList, args);
    QFETCH(int, days);
    QFETCH(QDate, base);
    QFETCH(QString, collection);
    QFETCH(int, form);
    // Parsed in process; every row must end in a Run request, and named must be set exactly when a
    // collection was given.
    const cli::Request r = cli::parseArguments(args);
    QCOMPARE(int(r.action), int(cli::Request::Action::Run));
    QCOMPARE(r.days.value_or(99), days);
    QCOMPARE(r.base.value_or(QDate()), base);
    QCOMPARE(r.collection, collection);
    QCOMPARE(r.named, !collection.isEmpty());
    QCOMPARE(int(r.form), form);
}

void TestCli::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown option") << QStringList{"--farbe"} << "unbekannte Option »--farbe«";
    QTest::newRow("unknown short option") << QStringList{"-x"} << "unbekannte Option »-x«";
    QTest::newRow("Qt's own option") << QStringList{"-platform", "offscreen"} << "unbekannte Option »-platform«";
    QTest::newRow("Qt's style option") << QStringList{"-style=fusion"} << "unbekannte Option »-style=fusion«";
    // Only the rows whose full wording matters spell it out; the others give a prefix, since the
    // check is startsWith.
    QTest::newRow("29 days") << QStringList{"--tage", "29"} << "ungültige Anzahl Tage »29« (erlaubt: -28 bis 28)";
    QTest::newRow("-29 days") << QStringList{"--tage=-29"} << "ungültige Anzahl Tage »-29«";
    QTest::newRow("days no number") << QStringList{"-t", "7.5"} << "ungültige Anzahl Tage »7.5«";
    QTest::newRow("days missing") << QStringList{"--tage"} << "Option »--tage« verlangt einen Wert";
    QTest::newRow("no such day") << QStringList{"--datum", "29.02.2027"}
                                 << "ungültiges Datum »29.02.2027« (erwartet: TT.MM.JJJJ)";
    QTest::newRow("ISO date") << QStringList{"--datum=2027-02-26"} << "ungültiges Datum »2027-02-26«";
    QTest::newRow("two digit year") << QStringList{"-d", "26.02.27"} << "ungültiges Datum »26.02.27«";
    QTest::newRow("two forms") << QStringList{"--json", "--waybar"} << "»--json« und »--waybar« schließen einander aus";
    QTest::newRow("value on a switch") << QStringList{"--json=ja"} << "Option »--json« erlaubt keinen Wert";
    QTest::newRow("two collections") << QStringList{"a.qav", "b.qav"} << "zu viele Argumente: »b.qav«";
}

void TestCli::usageErrors()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    // The real program where Qt could see the arguments or the brief's cases stand; the
    // rest through the same code in this process.
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    RunResult r;
    // These tags run the real binary; every other row goes through cli::runCommand with a
    // FixedClock, and both paths must give the same exit code 2, an empty stdout and the same
    // stderr.
    if (tag.startsWith(QLatin1String("Qt")) || tag == QLatin1String("unknown option") ||
        tag == QLatin1String("29 days") || tag == QLatin1String("no such day")) {
        r = run(program(), args, environment());
    } else {
        const cli::Outcome o = cli::runCommand(args, FixedClock(kToday));
        // Outcome is mapped onto RunResult with finished set to true, since no process was
        // started.
        r = RunResult{o.exitCode, true, o.out, o.err};
    }
    QVERIFY(r.finished);
    QCOMPARE(r.exitCode, 2);
    QVERIFY(r.out.isEmpty());
    const QString err = QString::fromUtf8(r.err);
    QVERIFY2(err.startsWith(QStringLiteral("qavimor: ") + message), qPrintable(err));
    QVERIFY2(err.endsWith(QStringLiteral("\nMehr dazu mit »qavimor --help«.\n")), qPrintable(err));
}

void TestCli::helpAndVersion()
{
    // --help wins over a valid option before it and an unknown one after it: exit 0, nothing on
    // stderr.
    const RunResult help = run(
        program(), {QStringLiteral("--tage"), QStringLiteral("3"), QStringLiteral("--help"), QStringLiteral("--farbe")},
        environment());
    QCOMPARE(help.exitCode, 0);
    QVERIFY(help.err.isEmpty());
    const QString text = QString::fromUtf8(help.out);
    QVERIFY2(text.startsWith(QStringLiteral("Aufruf: qavimor [OPTION]... [SAMMLUNG]\n")), qPrintable(text));
    for (const char *option : {"--tage=N", "--datum=TT.MM.JJJJ", "--json", "--waybar", "--help", "--version"})
        QVERIFY2(text.contains(QLatin1String(option)), option);
    const RunResult version = run(program(), {QStringLiteral("--version")}, environment());
    QCOMPARE(version.exitCode, 0);
    // The version line is compared byte for byte, trailing newline included.
    QCOMPARE(version.out, QByteArray("qavimor (Qavimor 2.0) 2.0.0\n"));
}

void TestCli::unreadable_data()
{
    QTest::addColumn<QString>("kind");
    // The message is searched for anywhere in stderr, after the "qavimor: path: " prefix.
    QTest::addColumn<QString>("message"); // the suite's text, its first line
    QTest::newRow("missing") << "missing"
                             << "Die Sammlung wurde nicht gefunden.";
    QTest::newRow("missing standard collection") << "standard"
                                                 << "Die Standardsammlung wurde nicht gefunden.";
    QTest::newRow("folder") << "folder"
                            << "Die Sammlung wurde nicht gefunden.";
    QTest::newRow("FIFO") << "fifo"
                          << "Die Sammlung wurde nicht gefunden.";
    QTest::newRow("no read permission") << "chmod"
                                        << "Zugriff verweigert";
    QTest::newRow("foreign type") << "foreign"
                                  << "Keine gültige Dateiendung.";
    QTest::newRow("old format") << "old"
                                << "Keine gültige Sammlung für diese Version.";
}

void TestCli::unreadable()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QTemporaryDir dir;
    // By default the path does not exist, which is the "missing" row; the other kinds create
    // something at it or move to another file name.
    QString path = dir.filePath(QStringLiteral("sammlung.qav"));
    QStringList args{path};
    if (kind == QLatin1String("standard")) {
        // No argument is given, yet the error must still name the path taken from the settings.
        writeSettings("Standardsammlung=" + path.toUtf8() + "\n");
        args.clear();
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("chmod")) {
        if (::geteuid() == 0)
            QSKIP("root reads every file");
        QVERIFY(QFile::copy(m_collection, path));
        // The copy is left with no permission bits; root would still read it, hence the skip.
        QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
    } else if (kind == QLatin1String("foreign") || kind == QLatin1String("old")) {
        // A real collection copied under another extension, .txt or .dat, so only the name tells
        // it apart.
        path = dir.filePath(kind == QLatin1String("old") ? QStringLiteral("alt.dat") : QStringLiteral("liste.txt"));
        QVERIFY(QFile::copy(m_collection, path));
        args = QStringList{path};
    }
    // The empty string is the text form. Every form must exit 1 and name the path and message on
    // stderr.
    for (const char *form : {"", "--json", "--waybar"}) {
        QStringList withForm = args;
        if (*form)
            withForm << QLatin1String(form);
        const RunResult r = run(program(), withForm, environment());
        QVERIFY(r.finished); // a FIFO without a writer must not block
        QCOMPARE(r.exitCode, 1);
        const QString err = QString::fromUtf8(r.err);
        QVERIFY2(err.startsWith(QStringLiteral("qavimor: ") + path + QStringLiteral(": ")), qPrintable(err));
        QVERIFY2(err.contains(message), qPrintable(err));
        // Waybar still prints an object, of class "fehler" with the message in its tooltip, so the
        // panel shows the failure; the other forms print nothing.
        if (QLatin1String(form) == QLatin1String("--waybar")) {
            const QJsonObject o = QJsonDocument::fromJson(r.out).object();
            QCOMPARE(o.value(QStringLiteral("class")).toString(), QStringLiteral("fehler"));
            QVERIFY(o.value(QStringLiteral("tooltip")).toString().contains(message));
        } else {
            QVERIFY(r.out.isEmpty());
        }
    }
}

// The output shows the entries before an entry whose date is no date, and says so.
void TestCli::stopsAtNoDate()
{
    const QString path = m_dir.filePath(QStringLiteral("kaputt.qav"));
    // 31.02 is no date. Vorher falls on 27.02, "morgen" seen from 26.02.2027, and Nachher falls on
    // the same day but comes after the broken line, so its absence shows that the scan stops
    // there.
    QVERIFY(writeCollection(path, {line(QStringLiteral("Vorher"), QStringLiteral("27.02.1990")),
                                   line(QStringLiteral("Kaputt"), QStringLiteral("31.02.1990")),
                                   line(QStringLiteral("Nachher"), QStringLiteral("27.02.1991"))}));
    const RunResult r = runAt(kToday, {path});
    // A partial list still ends in exit 1, with a heading line and the name of the broken entry on
    // stderr.
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.out.startsWith("morgen  ") && r.out.contains("Vorher") && !r.out.contains("Nachher"), r.out.constData());
    const QString err = QString::fromUtf8(r.err);
    QVERIFY2(err.startsWith(QStringLiteral("qavimor: ") + path + QStringLiteral(": Fehler beim lesen der Sammlung\n")),
             qPrintable(err));
    QVERIFY2(err.contains(QStringLiteral("Das Datum von: Kaputt\nist gar kein Datum")), qPrintable(err));
}

// Not the settings (no "Lastcall", no lock file), not the collection, nothing beside them.
void TestCli::writesNothing()
{
    // The check for missed anniversaries is switched on, so even that path must not write
    // anything.
    writeSettings("Basisvorschau=7\nversaeumte pruefen=1\n");
    const QString config = QFileInfo(settingsFile()).absolutePath();
    const QString folder = QFileInfo(m_collection).absolutePath();
    // The settings file, its folder, the collection and its folder, compared before and after by
    // content or listing and by time.
    const QList<QString> watched{settingsFile(), config, m_collection, folder};
    QList<FileState> before;
    for (const QString &path : watched)
        before << stateOf(path);
    // A little time, so that any write would show in the times.
    QTest::qWait(20);
    // The invalid "--tage 99" is included, so a usage error must leave everything untouched too;
    // only the runs' ending is checked here.
    for (const QStringList &args :
         {QStringList{}, QStringList{QStringLiteral("--json")}, QStringList{QStringLiteral("--waybar")},
          QStringList{m_collection}, QStringList{QStringLiteral("--tage"), QStringLiteral("99")}}) {
        const RunResult r = runAt(kToday, args);
        QVERIFY(r.finished);
    }
    for (int i = 0; i < watched.size(); ++i)
        QVERIFY2(stateOf(watched[i]) == before[i], qPrintable(watched[i]));
}

// QTest runs initTestCase once, then init before each test function, in declared order, with no
// GUI application.
QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"
