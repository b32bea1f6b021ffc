#include "collection/collectionmodel.h"
#include "core/collectionfile.h"
#include "core/entrydate.h"
#include "core/settings.h"
#include "exchange/exportwriters.h"
#include "exchange/icalexport.h"
#include "fixedclock.h"
#include "testsupport.h"
#include "window/exportwizard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <libical/ical.h>

#include <memory>

using namespace qav;
using namespace qav::test;

namespace {

CollectorRow makeRow(const QString &name, const QString &date, const QString &remark = {})
{
    CollectorRow r;
    r.name = name;
    r.date = date;
    r.remark = remark;
    r.zodiac = QStringLiteral("Fische");
    r.symbol = 7;
    return r;
}

QList<CollectorRow> family()
{
    return {makeRow(QStringLiteral("Max Muster"), QStringLiteral("24.12.1960"), QStringLiteral("Onkel")),
            makeRow(QStringLiteral("Jörg Weiß"), QStringLiteral("17.05.----")),
            makeRow(QStringLiteral("Carla"), QStringLiteral("05.03.1980"), QStringLiteral("Kollegin, Büro"))};
}

const QDateTime kNow(QDate(2025, 5, 17), QTime(10, 30), Qt::UTC);

CalendarOptions calendarOptions(int alarmDays, const QDateTime &now = kNow)
{
    CalendarOptions o;
    o.alarmDays = alarmDays;
    o.now = now;
    return o;
}

// One VEVENT as libical reads it back.
struct Event {
    QString uid;
    QString dtstamp;
    QString dtstart; // "yyyyMMdd"; empty when no date value
    QString rrule;
    QString summary;
    std::optional<QString> description;
    QString transp;
    int alarms = 0;
    QString alarmAction;
    QString alarmTrigger;
    std::optional<QString> alarmDescription;
};

struct ComponentFree {
    void operator()(icalcomponent *c) const { icalcomponent_free(c); }
};

QString owned(char *text)
{
    const QString s = QString::fromUtf8(text);
    icalmemory_free_buffer(text);
    return s;
}

// The calendar parsed back with libical and checked by its validation: the whole file is
// one VCALENDAR, no property or component draws a parse error, and the restrictions of
// RFC 5545 hold. Empty when it does not.
struct Calendar {
    bool valid = false;
    QString failure;
    QString version;
    QString prodid;
    QList<Event> events;
};

Calendar parse(const QByteArray &bytes)
{
    Calendar cal;
    std::unique_ptr<icalcomponent, ComponentFree> root(icalparser_parse_string(bytes.constData()));
    if (!root || icalcomponent_isa(root.get()) != ICAL_VCALENDAR_COMPONENT) {
        cal.failure = QStringLiteral("no VCALENDAR");
        return cal;
    }
    if (const int errors = icalcomponent_count_errors(root.get())) {
        cal.failure = QStringLiteral("%1 parse errors").arg(errors);
        return cal;
    }
    if (icalrestriction_check(root.get()) != 1 || icalcomponent_count_errors(root.get()) != 0) {
        cal.failure = QStringLiteral("restriction check failed:\n") + owned(icalcomponent_as_ical_string_r(root.get()));
        return cal;
    }
    cal.valid = true;
    cal.version = QString::fromUtf8(
        icalproperty_get_version(icalcomponent_get_first_property(root.get(), ICAL_VERSION_PROPERTY)));
    if (icalproperty *p = icalcomponent_get_first_property(root.get(), ICAL_PRODID_PROPERTY))
        cal.prodid = QString::fromUtf8(icalproperty_get_prodid(p));
    for (icalcomponent *c = icalcomponent_get_first_component(root.get(), ICAL_VEVENT_COMPONENT); c;
         c = icalcomponent_get_next_component(root.get(), ICAL_VEVENT_COMPONENT)) {
        Event e;
        e.uid = QString::fromUtf8(icalcomponent_get_uid(c));
        const icaltimetype stamp = icalcomponent_get_dtstamp(c);
        e.dtstamp = QString::fromUtf8(icaltime_as_ical_string(stamp)) +
                    (icaltime_is_utc(stamp) ? QStringLiteral("(utc)") : QString());
        const icaltimetype start = icalcomponent_get_dtstart(c);
        if (start.is_date)
            e.dtstart = QString::fromUtf8(icaltime_as_ical_string(start));
        if (icalproperty *p = icalcomponent_get_first_property(c, ICAL_RRULE_PROPERTY)) {
            const icalrecurrencetype rule = icalproperty_get_rrule(p);
            e.rrule = owned(icalrecurrencetype_as_string_r(const_cast<icalrecurrencetype *>(&rule)));
        }
        e.summary = QString::fromUtf8(icalcomponent_get_summary(c));
        if (icalproperty *p = icalcomponent_get_first_property(c, ICAL_DESCRIPTION_PROPERTY))
            e.description = QString::fromUtf8(icalproperty_get_description(p));
        if (icalproperty *p = icalcomponent_get_first_property(c, ICAL_TRANSP_PROPERTY))
            e.transp = QString::fromUtf8(icalproperty_enum_to_string(icalproperty_get_transp(p)));
        e.alarms = icalcomponent_count_components(c, ICAL_VALARM_COMPONENT);
        if (icalcomponent *a = icalcomponent_get_first_component(c, ICAL_VALARM_COMPONENT)) {
            if (icalproperty *p = icalcomponent_get_first_property(a, ICAL_ACTION_PROPERTY))
                e.alarmAction = QString::fromUtf8(icalproperty_enum_to_string(icalproperty_get_action(p)));
            if (icalproperty *p = icalcomponent_get_first_property(a, ICAL_TRIGGER_PROPERTY))
                e.alarmTrigger = QString::fromUtf8(icalproperty_get_value_as_string(p));
            if (icalproperty *p = icalcomponent_get_first_property(a, ICAL_DESCRIPTION_PROPERTY))
                e.alarmDescription = QString::fromUtf8(icalproperty_get_description(p));
        }
        cal.events << e;
    }
    return cal;
}

// ---- Real calendar readers of the system --------------------------------------------

// Debian's own Python with its packages (a Python of the user's in the PATH may lack them).
const QString kPython = QStringLiteral("/usr/bin/python3");

// One event as python3-icalendar reads it (after writing the calendar back) and
// python3-dateutil expands its rule.
struct ReadEvent {
    QString summary;
    QDate start;
    QList<QDate> occurrences; // the first nine
};

// The calendar file read by the script beside this test; a failure names the reader's error.
QList<ReadEvent> readWithPython(const QString &path, QString &failure)
{
    const QString script = sourceDir() + QStringLiteral("/tests/collector/exchange/ical_read.py");
    const RunResult r = run(kPython, {script, path}, environment());
    if (!r.finished || r.exitCode != 0) {
        failure = QStringLiteral("python3-icalendar/python3-dateutil (scripts/setup.sh installs them): ") +
                  QString::fromUtf8(r.err.right(600));
        return {};
    }
    QList<ReadEvent> events;
    const QJsonArray list = QJsonDocument::fromJson(r.out).array();
    for (const QJsonValue &v : list) {
        const QJsonObject o = v.toObject();
        ReadEvent e;
        e.summary = o.value(QStringLiteral("summary")).toString();
        e.start = QDate::fromString(o.value(QStringLiteral("start")).toString(), Qt::ISODate);
        for (const QJsonValue &d : o.value(QStringLiteral("occurrences")).toArray())
            e.occurrences << QDate::fromString(d.toString(), Qt::ISODate);
        events << e;
    }
    return events;
}

// The rows of the sample collection as the collector's list holds them.
QList<CollectorRow> sampleCollection()
{
    QList<CollectorRow> rows;
    CollectionReader reader;
    if (!reader.open(sourceDir() + QStringLiteral("/examples/Jahrestage.qav")))
        return rows;
    CollectionEntry entry;
    while (reader.next(entry)) {
        const std::optional<EntryDate> date = EntryDate::parse(entry.date);
        if (!date)
            continue;
        CollectorRow row;
        row.name = entry.name;
        row.date = date->shownText();
        row.zodiac = entry.zodiac;
        row.symbol = entry.symbol;
        row.remark = entry.remark;
        rows << row;
    }
    return rows;
}

// khal with a calendar of its own under `dir` (its configuration, data and cache there too).
struct Khal {
    QString dir;
    QString config;
    QString calendar;
    QProcessEnvironment env;

    explicit Khal(const QString &folder) : dir(folder)
    {
        calendar = dir + QStringLiteral("/calendar");
        config = dir + QStringLiteral("/khal.conf");
        QDir().mkpath(calendar);
        QDir().mkpath(dir + QStringLiteral("/home"));
        const QByteArray text = "[calendars]\n[[qav]]\npath = " + calendar.toUtf8() +
                                "\ntype = calendar\n"
                                "[locale]\ntimeformat = %H:%M\ndateformat = %Y-%m-%d\nlongdateformat = %Y-%m-%d\n"
                                "datetimeformat = %Y-%m-%d %H:%M\nlongdatetimeformat = %Y-%m-%d %H:%M\n"
                                "local_timezone = Europe/Berlin\ndefault_timezone = Europe/Berlin\n"
                                "[default]\ndefault_calendar = qav\n";
        writeFile(config, text);
        const QString home = dir + QStringLiteral("/home");
        env = environment({{QStringLiteral("HOME"), home},
                           {QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config")},
                           {QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share")},
                           {QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache")},
                           {QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8")},
                           {QStringLiteral("LANG"), QStringLiteral("C.UTF-8")}});
    }
    RunResult import(const QString &file) const
    {
        return run(QStringLiteral("/usr/bin/khal"),
                   {QStringLiteral("-c"), config, QStringLiteral("import"), QStringLiteral("--batch"),
                    QStringLiteral("-a"), QStringLiteral("qav"), file},
                   env, QString(), 60000);
    }
    // "yyyy-MM-dd|title" of every event on `day`.
    QStringList on(const QDate &day) const
    {
        const QString d = day.toString(Qt::ISODate);
        const RunResult r =
            run(QStringLiteral("/usr/bin/khal"),
                {QStringLiteral("-c"), config, QStringLiteral("list"), QStringLiteral("--format"),
                 QStringLiteral("{start-date}|{title}"), QStringLiteral("--day-format"), QString(), d, d},
                env, QString(), 60000);
        QStringList lines = QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        lines.sort();
        return lines;
    }
    int storedEvents() const { return QDir(calendar).entryList({QStringLiteral("*.ics")}, QDir::Files).size(); }
};

// ---- Every calendar reader of the system, on one file -------------------------------

// The days an export is looked at: from the year of kNow over ten years (three leap years).
const QDate kFirstDay(2025, 1, 1);
const QDate kLastDay(2036, 12, 31);

// What one real reader made of a calendar file: the events it took and the days on which
// it shows each summary between kFirstDay and kLastDay.
struct Reading {
    QString failure; // the reader refused the file (or is missing)
    int events = -1; // the events it took (-1: it does not say)
    QStringList summaries;
    QStringList descriptions; // empty: not asked (calcurse keeps them as notes)
    QMap<QString, QList<QDate>> days;
};

// The JavaScript readers (node-ical, ical.js) lie in the build, put there by scripts/setup.sh.
QString npmModules()
{
    return QStringLiteral(QAV_NPM_MODULES);
}

Reading fromJson(const RunResult &r, const QString &reader)
{
    Reading reading;
    if (!r.finished || r.exitCode != 0) {
        reading.failure = reader + QStringLiteral(" refused the file: ") + QString::fromUtf8(r.err.right(800));
        return reading;
    }
    const QJsonObject o = QJsonDocument::fromJson(r.out).object();
    const QJsonArray events = o.value(QStringLiteral("events")).toArray();
    reading.events = int(events.size());
    for (const QJsonValue &e : events) {
        reading.summaries << e.toObject().value(QStringLiteral("summary")).toString();
        reading.descriptions << e.toObject().value(QStringLiteral("description")).toString();
    }
    for (const QJsonValue &d : o.value(QStringLiteral("days")).toArray()) {
        const QJsonArray pair = d.toArray();
        reading.days[pair.at(1).toString()] << QDate::fromString(pair.at(0).toString(), Qt::ISODate);
    }
    return reading;
}

// calcurse with its configuration and data under `folder`.
Reading readWithCalcurse(const QString &file, const QString &folder)
{
    Reading reading;
    const QString conf = folder + QStringLiteral("/conf");
    const QString data = folder + QStringLiteral("/data");
    QDir().mkpath(conf);
    QDir().mkpath(data);
    const QProcessEnvironment env = environment({{QStringLiteral("HOME"), folder},
                                                 {QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8")},
                                                 {QStringLiteral("LANG"), QStringLiteral("C.UTF-8")}});
    const QStringList base = {QStringLiteral("-C"), conf, QStringLiteral("-D"), data};
    const RunResult imported =
        run(QStringLiteral("/usr/bin/calcurse"), base + QStringList{QStringLiteral("-i"), file}, env, QString(), 60000);
    if (!imported.finished || imported.exitCode != 0) {
        reading.failure = QStringLiteral("calcurse (scripts/setup.sh installs it): ") +
                          QString::fromUtf8(imported.err.right(600) + imported.out.right(600));
        return reading;
    }
    // "0 apps / 5 events / 0 todos / 0 skipped"
    const QRegularExpressionMatch count =
        QRegularExpression(QStringLiteral("(\\d+) events? / \\d+ todos? / (\\d+) skipped"))
            .match(QString::fromUtf8(imported.out));
    if (!count.hasMatch() || count.captured(2) != QLatin1String("0")) {
        reading.failure = QStringLiteral("calcurse skipped events: ") + QString::fromUtf8(imported.out);
        return reading;
    }
    reading.events = count.captured(1).toInt();
    const RunResult query =
        run(QStringLiteral("/usr/bin/calcurse"),
            base + QStringList{QStringLiteral("-Q"), QStringLiteral("--input-datefmt"), QStringLiteral("4"),
                               QStringLiteral("--output-datefmt"), QStringLiteral("%Y-%m-%d"), QStringLiteral("--from"),
                               kFirstDay.toString(Qt::ISODate), QStringLiteral("--to"), kLastDay.toString(Qt::ISODate)},
            env, QString(), 60000);
    QDate day;
    QSet<QString> titles;
    for (const QString &line : QString::fromUtf8(query.out).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String(" * "))) {
            reading.days[line.mid(3)] << day;
            titles.insert(line.mid(3));
        } else if (line.endsWith(QLatin1Char(':'))) {
            day = QDate::fromString(line.chopped(1), Qt::ISODate);
        }
    }
    reading.summaries = QStringList(titles.begin(), titles.end());
    return reading;
}

// The file read by `reader`, one of the names of readers().
Reading readWith(const QString &reader, const QString &file, const QString &folder)
{
    const QString from = kFirstDay.toString(Qt::ISODate);
    const QString to = kLastDay.toString(Qt::ISODate);
    const QString scripts = sourceDir() + QStringLiteral("/tests/collector/exchange/");
    if (reader == QLatin1String("python3-icalendar") || reader == QLatin1String("recurring-ical-events")) {
        const QString mode =
            reader == QLatin1String("python3-icalendar") ? QStringLiteral("icalendar") : QStringLiteral("recurring");
        return fromJson(run(kPython, {scripts + QStringLiteral("ical_days.py"), mode, file, from, to}, environment()),
                        reader + QStringLiteral(" (scripts/setup.sh installs it)"));
    }
    if (reader == QLatin1String("node-ical")) {
        const QProcessEnvironment env =
            environment({{QStringLiteral("NODE_PATH"), npmModules()}, {QStringLiteral("TZ"), QStringLiteral("UTC")}});
        return fromJson(run(QStringLiteral("node"), {scripts + QStringLiteral("ical_days_node.js"), file, from, to},
                            env, QString(), 60000),
                        reader + QStringLiteral(" (scripts/setup.sh installs it into the build)"));
    }
    if (reader == QLatin1String("ical.js")) {
        return fromJson(run(QStringLiteral("node"),
                            {scripts + QStringLiteral("ical_days_icaljs.mjs"), npmModules(), file, from, to},
                            environment({{QStringLiteral("TZ"), QStringLiteral("UTC")}}), QString(), 60000),
                        reader + QStringLiteral(" (scripts/setup.sh installs it into the build)"));
    }
    if (reader == QLatin1String("calcurse"))
        return readWithCalcurse(file, folder);

    Reading reading;
    const Khal khal(folder);
    const RunResult r = khal.import(file);
    if (!r.finished || r.exitCode != 0) {
        reading.failure = QStringLiteral("khal (scripts/setup.sh installs it): ") + QString::fromUtf8(r.err.right(800));
        return reading;
    }
    reading.events = khal.storedEvents();
    const RunResult list =
        run(QStringLiteral("/usr/bin/khal"),
            {QStringLiteral("-c"), khal.config, QStringLiteral("list"), QStringLiteral("--format"),
             QStringLiteral("{start-date}|{title}|{description}"), QStringLiteral("--day-format"), QString(), from, to},
            khal.env, QString(), 120000);
    QSet<QString> titles;
    QSet<QString> descriptions;
    for (const QString &line : QString::fromUtf8(list.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(QLatin1Char('|'));
        if (parts.size() < 3)
            continue;
        reading.days[parts.at(1)] << QDate::fromString(parts.at(0), Qt::ISODate);
        titles.insert(parts.at(1));
        descriptions.insert(parts.mid(2).join(QLatin1Char('|')));
    }
    reading.summaries = QStringList(titles.begin(), titles.end());
    reading.descriptions = QStringList(descriptions.begin(), descriptions.end());
    return reading;
}

void addReaders()
{
    QTest::addColumn<QString>("reader");
    for (const char *reader :
         {"python3-icalendar", "recurring-ical-events", "node-ical", "ical.js", "khal", "calcurse"})
        QTest::newRow(reader) << QString::fromLatin1(reader);
}

// The summary the readers should show for a row: its name (less control characters) and
// the year of the entry when it has one.
QString summaryOf(const CollectorRow &row)
{
    const EntryDate date = *EntryDate::parse(row.date);
    QString name;
    for (const QChar c : row.name) {
        if ((c.unicode() >= 0x20 || c == QLatin1Char('\t')) && c.unicode() != 0x7f)
            name += c;
    }
    return date.hasYear() ? name + QStringLiteral(" (*%1)").arg(*date.year()) : name;
}

// `rows` exported and read by `reader`: it takes the file, an event of every row (one
// more for 29 February), and shows each row every year of the window on the day the suite
// counts (29 February on 1 March in a common year) and on no other day.
void checkEveryRowShown(const QString &reader, const QList<CollectorRow> &rows)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Jahrestage.ics"));
    QVERIFY(writeFile(file, CalendarBytes(rows, calendarOptions(7))));
    const Reading reading = readWith(reader, file, dir.filePath(QStringLiteral("reader")));
    QVERIFY2(reading.failure.isEmpty(), qPrintable(reading.failure));
    for (const CollectorRow &row : rows) {
        const QString summary = summaryOf(row);
        const EntryDate date = *EntryDate::parse(row.date);
        QList<QDate> expected;
        for (int year = kFirstDay.year(); year <= kLastDay.year(); ++year) {
            // An entry of a year the readers take starts in it.
            if (!date.hasYear() || *date.year() <= year || *date.year() > 2200)
                expected << date.anniversaryIn(year);
        }
        QList<QDate> shown = reading.days.value(summary);
        std::sort(shown.begin(), shown.end());
        QVERIFY2(shown == expected,
                 qPrintable(QStringLiteral("%1 shows \"%2\" (%3) on: %4").arg(reader, summary, row.date, [&] {
                     QStringList l;
                     for (const QDate &d : shown)
                         l << d.toString(Qt::ISODate);
                     return l.join(QLatin1Char(' '));
                 }())));
    }
    int leapDays = 0;
    for (const CollectorRow &row : rows)
        leapDays += row.date.startsWith(QLatin1String("29.02."));
    if (reading.events >= 0)
        QCOMPARE(reading.events, rows.size() + leapDays);
}

// Scripted dialogs that also keep the options of the last save dialog (its filters and
// proposed name), which the script's records do not hold.
class SaveOptionsRecorder final : public Dialogs {
public:
    explicit SaveOptionsRecorder(ScriptedDialogs &inner) : m_inner(inner) { setDialogs(this); }
    ~SaveOptionsRecorder() override { setDialogs(&m_inner); }
    FileDialogOptions lastSave;

    MsgResult message(QWidget *parent, const QString &title, const QString &text, MsgIcon icon, MsgButtons buttons,
                      std::optional<MsgResult> defaultButton, std::optional<MsgResult> escapeButton) override
    {
        return m_inner.message(parent, title, text, icon, buttons, defaultButton, escapeButton);
    }
    std::optional<QString> input(QWidget *parent, const QString &title, const QString &prompt,
                                 const QString &initial) override
    {
        return m_inner.input(parent, title, prompt, initial);
    }
    std::optional<QString> openFile(QWidget *parent, const FileDialogOptions &options) override
    {
        return m_inner.openFile(parent, options);
    }
    std::optional<QString> saveFile(QWidget *parent, const FileDialogOptions &options) override
    {
        lastSave = options;
        return m_inner.saveFile(parent, options);
    }
    std::optional<QFont> font(QWidget *parent, const QFont &initial, QColor *colour) override
    {
        return m_inner.font(parent, initial, colour);
    }
    std::optional<QColor> colour(QWidget *parent, const QColor &initial) override
    {
        return m_inner.colour(parent, initial);
    }

private:
    ScriptedDialogs &m_inner;
};

// The real wizard on a collection, with scripted dialogs and a fixed clock.
struct Wizard {
    QTemporaryDir dir;
    FixedClock clock{kNow};
    CollectionModel model;
    ScopedDialogs dialogs;
    SaveOptionsRecorder recorder{*dialogs};
    QStringList opened;
    ExportWizard wizard{model, nullptr, clock};

    Wizard()
    {
        model.appendRows(family());
        model.setCurrentPath(QStringLiteral("/daten/Familie.qav"));
        model.setModified(false);
        wizard.setOpener([this](const QString &p) { opened << p; });
        wizard.show();
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    void click(QAbstractButton *b) { QTest::mouseClick(b, Qt::LeftButton); }
    void toSavePage()
    {
        click(wizard.Option1(int(ExportKind::Calendar)));
        click(wizard.cmdWeiter());
    }
};

} // namespace

class IcalExportTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One entry -> its event, read back by libical.
    void event_data()
    {
        QTest::addColumn<CollectorRow>("row");
        QTest::addColumn<int>("alarmDays");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("dtstart");
        QTest::addColumn<QString>("rrule");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("description"); // "<none>": no DESCRIPTION
        QTest::addColumn<QString>("trigger");     // empty: no VALARM

        const QString none = QStringLiteral("<none>");
        const QString yearly = QStringLiteral("FREQ=YEARLY");
        const QString leapDay = QStringLiteral("FREQ=YEARLY;BYMONTHDAY=29;BYMONTH=2");
        QTest::newRow("known year, remark, alarm")
            << makeRow("Max Muster", "24.12.1960", "Onkel") << 7 << kNow << "19601224" << yearly << "Max Muster (*1960)"
            << "Onkel"
            << "-P7D";
        QTest::newRow("open year starts in the current year, no remark")
            << makeRow("Jörg Weiß", "17.05.----") << 3 << kNow << "20250517" << yearly << "Jörg Weiß" << none << "-P3D";
        QTest::newRow("open year, a day already past this year still starts this year")
            << makeRow("A", "02.01.----") << 1 << kNow << "20250102" << yearly << "A" << none << "-P1D";
        QTest::newRow("no alarm at 0 days")
            << makeRow("B", "01.01.2000", "x") << 0 << kNow << "20000101" << yearly << "B (*2000)"
            << "x" << QString();
        QTest::newRow("no alarm at negative days")
            << makeRow("B", "01.01.2000") << -4 << kNow << "20000101" << yearly << "B (*2000)" << none << QString();
        QTest::newRow("the longest preview")
            << makeRow("C", "31.10.1999") << 28 << kNow << "19991031" << yearly << "C (*1999)" << none << "-P28D";
        QTest::newRow("29 February with its year skips forward in common years")
            << makeRow("Schalttag", "29.02.1980") << 7 << kNow << "19800229" << leapDay << "Schalttag (*1980)" << none
            << "-P7D";
        QTest::newRow("29 February of an open year in a common year: the last leap year")
            << makeRow("Schalttag", "29.02.----") << 7 << kNow << "20240229" << leapDay << "Schalttag" << none
            << "-P7D";
        QTest::newRow("29 February of an open year in a leap year: that year")
            << makeRow("Schalttag", "29.02.----") << 7 << QDateTime(QDate(2028, 1, 1), QTime(0, 0), Qt::UTC)
            << "20280229" << leapDay << "Schalttag" << none << "-P7D";
        QTest::newRow("28 February is no leap day")
            << makeRow("D", "28.02.1980") << 7 << kNow << "19800228" << yearly << "D (*1980)" << none << "-P7D";
        QTest::newRow("comma, semicolon, backslash, colon and umlauts round-trip")
            << makeRow("Müller, Jürgen; \"Jü\" \\ Bär: ß", "03.04.1950", "Onkel; Köln, Süd \\ 1:2") << 7 << kNow
            << "19500403" << yearly << "Müller, Jürgen; \"Jü\" \\ Bär: ß (*1950)"
            << "Onkel; Köln, Süd \\ 1:2"
            << "-P7D";
        QTest::newRow("a year below 1000 starts in 1900, the summary keeps it")
            << makeRow("Alt", "01.06.0800") << 7 << kNow << "19000601" << yearly << "Alt (*800)" << none << "-P7D";
        QTest::newRow("29 February before 1900 starts in 1904")
            << makeRow("Alt", "29.02.1600") << 7 << kNow << "19040229" << leapDay << "Alt (*1600)" << none << "-P7D";
        QTest::newRow("a year after 2200 starts in the current year")
            << makeRow("Fern", "31.12.9999") << 7 << kNow << "20251231" << yearly << "Fern (*9999)" << none << "-P7D";
        QTest::newRow("29 February after 2200: the last leap year up to now")
            << makeRow("Fern", "29.02.3296") << 7 << kNow << "20240229" << leapDay << "Fern (*3296)" << none << "-P7D";
        QTest::newRow("1900 and 2200 stay") << makeRow("Grenze", "01.01.1900") << 7 << kNow << "19000101" << yearly
                                            << "Grenze (*1900)" << none << "-P7D";
    }
    void event()
    {
        QFETCH(CollectorRow, row);
        QFETCH(int, alarmDays);
        QFETCH(QDateTime, now);
        QFETCH(QString, dtstart);
        QFETCH(QString, rrule);
        QFETCH(QString, summary);
        QFETCH(QString, description);
        QFETCH(QString, trigger);

        const Calendar cal = parse(CalendarBytes({row}, calendarOptions(alarmDays, now)));
        QVERIFY2(cal.valid, qPrintable(cal.failure));
        QCOMPARE(cal.version, QStringLiteral("2.0"));
        QVERIFY(!cal.prodid.isEmpty());
        // 29 February: a second event, 1 March from the next year on, alike but for its
        // UID, start and rule.
        const bool leap = row.date.startsWith(QLatin1String("29.02."));
        QCOMPARE(cal.events.size(), leap ? 2 : 1);
        if (leap) {
            const Event &march = cal.events.at(1);
            QCOMPARE(march.uid, LeapDayMarchUid(CalendarUids({row}).first()));
            QCOMPARE(march.dtstart, QString::number(dtstart.left(4).toInt() + 1) + QStringLiteral("0301"));
            QCOMPARE(march.rrule, QStringLiteral("FREQ=YEARLY"));
            QCOMPARE(march.summary, summary);
            QCOMPARE(march.description.value_or(QStringLiteral("<none>")), description);
            QCOMPARE(march.alarmTrigger, trigger);
        }
        const Event &e = cal.events.first();
        QCOMPARE(e.dtstart, dtstart);
        QCOMPARE(e.rrule, rrule);
        QCOMPARE(e.summary, summary);
        QCOMPARE(e.description.value_or(QStringLiteral("<none>")), description);
        QCOMPARE(e.dtstamp, now.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z(utc)'")));
        QCOMPARE(e.uid, CalendarUids({row}).first());
        QCOMPARE(e.transp, QStringLiteral("TRANSPARENT"));
        if (trigger.isEmpty()) {
            QCOMPARE(e.alarms, 0);
        } else {
            QCOMPARE(e.alarms, 1);
            QCOMPARE(e.alarmAction, QStringLiteral("DISPLAY"));
            QCOMPARE(e.alarmTrigger, trigger);
            QCOMPARE(e.alarmDescription.value_or(QString()), summary);
        }
    }

    // libical's own expansion of the exported rule gives the days the suite counts: 29
    // February moves on to 1 March in a common year, every other day stays.
    void expansionMatchesTheSuite_data()
    {
        QTest::addColumn<QString>("date");
        QTest::newRow("29 February with its year") << "29.02.2024";
        QTest::newRow("29 February of an open year") << "29.02.----";
        QTest::newRow("1 March") << "01.03.2023";
        QTest::newRow("28 February") << "28.02.2023";
    }
    void expansionMatchesTheSuite()
    {
        QFETCH(QString, date);
        const QByteArray bytes = CalendarBytes({makeRow("X", date)}, calendarOptions(0));
        std::unique_ptr<icalcomponent, ComponentFree> root(icalparser_parse_string(bytes.constData()));
        QVERIFY(root);
        // The days of all the entry's events (less their EXDATE days) over 120 years.
        QList<QDate> days;
        int firstYear = 9999;
        for (icalcomponent *event = icalcomponent_get_first_component(root.get(), ICAL_VEVENT_COMPONENT); event;
             event = icalcomponent_get_next_component(root.get(), ICAL_VEVENT_COMPONENT)) {
            QSet<QDate> excluded;
            for (icalproperty *p = icalcomponent_get_first_property(event, ICAL_EXDATE_PROPERTY); p;
                 p = icalcomponent_get_next_property(event, ICAL_EXDATE_PROPERTY)) {
                const icaltimetype t = icalproperty_get_exdate(p);
                excluded.insert(QDate(t.year, t.month, t.day));
            }
            const icalrecurrencetype rule =
                icalproperty_get_rrule(icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY));
            const icaltimetype start = icalcomponent_get_dtstart(event);
            firstYear = std::min(firstYear, start.year);
            std::unique_ptr<icalrecur_iterator, void (*)(icalrecur_iterator *)> it(icalrecur_iterator_new(rule, start),
                                                                                   icalrecur_iterator_free);
            QVERIFY(it);
            for (icaltimetype next = icalrecur_iterator_next(it.get()); !icaltime_is_null_time(next);
                 next = icalrecur_iterator_next(it.get())) {
                const QDate day(next.year, next.month, next.day);
                if (day.year() > 2200)
                    break;
                if (!excluded.contains(day))
                    days << day;
            }
        }
        std::sort(days.begin(), days.end());
        const EntryDate entry = *EntryDate::parse(date);
        QList<QDate> expected;
        for (int year = firstYear; year < kNow.date().year() + 100; ++year)
            expected << entry.anniversaryIn(year);
        QCOMPARE(days.mid(0, expected.size()), expected);
    }

    // Every year an entry can hold gives a date in the file that every reader takes: a
    // year before 1900 starts in the first anniversary from 1900 on, one after 2200 and an
    // open year in the year of the export.
    void yearsTheSuiteAccepts_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("dtstart");
        QTest::newRow("100") << "01.06.0100"
                             << "19000601";
        QTest::newRow("999") << "31.12.0999"
                             << "19001231";
        QTest::newRow("1899") << "01.03.1899"
                              << "19000301";
        QTest::newRow("29 February 1600") << "29.02.1600"
                                          << "19040229";
        QTest::newRow("1900") << "01.01.1900"
                              << "19000101";
        QTest::newRow("2200") << "31.12.2200"
                              << "22001231";
        QTest::newRow("2201") << "01.01.2201"
                              << "20250101";
        QTest::newRow("3000") << "24.12.3000"
                              << "20251224";
        QTest::newRow("3300, the editor's last year") << "15.08.3300"
                                                      << "20250815";
        QTest::newRow("29 February 3296") << "29.02.3296"
                                          << "20240229";
        QTest::newRow("9999, the reader's last year") << "31.12.9999"
                                                      << "20251231";
        QTest::newRow("open year as shown") << "17.05.----"
                                            << "20250517";
        QTest::newRow("open year as stored") << "17.05.3333"
                                             << "20250517";
    }
    void yearsTheSuiteAccepts()
    {
        QFETCH(QString, date);
        QFETCH(QString, dtstart);
        const QByteArray bytes = CalendarBytes({makeRow("Z", date)}, calendarOptions(0));
        QVERIFY2(bytes.contains("\r\nDTSTART;VALUE=DATE:" + dtstart.toLatin1() + "\r\n"), bytes.constData());
        QVERIFY(!bytes.contains("00000000"));
        const EntryDate entry = *EntryDate::parse(date);
        const QString year = entry.hasYear() ? QStringLiteral(" (*%1)").arg(*entry.year()) : QString();

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("z.ics"));
        QVERIFY(writeFile(file, bytes));
        QString failure;
        const QList<ReadEvent> events = readWithPython(file, failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(events.size(), entry.month() == 2 && entry.day() == 29 ? 2 : 1);
        QCOMPARE(events.first().summary, QStringLiteral("Z") + year);
        QCOMPARE(events.first().start, QDate::fromString(dtstart, QStringLiteral("yyyyMMdd")));
        QVERIFY(!events.first().occurrences.isEmpty());
        QCOMPARE(events.first().occurrences.first(), events.first().start);
    }

    // python3-icalendar reads the file, writes it back and reads it again, and
    // python3-dateutil expands every rule to the days the suite counts: 29 February on
    // 1 March in common years, every other day as it is.
    void readByPythonIcalendar()
    {
        QList<CollectorRow> rows = family();
        rows << makeRow("Schalttag", "29.02.1980") << makeRow("Schalttag offen", "29.02.----")
             << makeRow("Ende Februar", "28.02.1999") << makeRow("Märzanfang", "01.03.2000")
             << makeRow("Spät", "29.02.3296") << makeRow("Müller, \"Jü\"; ß", "03.04.1950", "Köln; Süd");
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("familie.ics"));
        QVERIFY(writeFile(file, CalendarBytes(rows, calendarOptions(7))));
        QString failure;
        const QList<ReadEvent> events = readWithPython(file, failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // In list order; 29 February with its 1 March event after it, the two together
        // giving the days the suite counts.
        int at = 0;
        for (const CollectorRow &row : rows) {
            const EntryDate date = *EntryDate::parse(row.date);
            QVERIFY(at < events.size());
            const ReadEvent &e = events.at(at++);
            QVERIFY2(e.summary.startsWith(row.name), qPrintable(e.summary));
            QCOMPARE(e.occurrences.size(), 9);
            QList<QDate> days = e.occurrences;
            if (date.month() == 2 && date.day() == 29) {
                QVERIFY(at < events.size());
                QCOMPARE(events.at(at).summary, e.summary);
                days += events.at(at++).occurrences;
                std::sort(days.begin(), days.end());
            }
            for (int k = 0; k < 9; ++k)
                QCOMPARE(days.at(k), date.anniversaryIn(e.start.year() + k));
        }
        QCOMPARE(at, events.size());
    }

    // A year some reader cannot take costs no reader the file: each takes every event and
    // shows every entry on its day in every year of the window (the year stays in the
    // summary). Before, node-ical refused the whole file for a year below 1000 and khal
    // the whole import for 31.12.9999.
    void yearsEveryReaderTakes_data() { addReaders(); }
    void yearsEveryReaderTakes()
    {
        QFETCH(QString, reader);
        checkEveryRowShown(reader,
                           {makeRow("Antike", "01.01.0100"), makeRow("Letzter Tag", "31.12.9999"),
                            makeRow("Schalttag 1600", "29.02.1600"), makeRow("Tausend minus eins", "15.06.0999"),
                            makeRow("Vor 1900", "01.03.1899"), makeRow("Erstes Jahr", "01.01.1900"),
                            makeRow("Letztes Jahr", "31.12.2030"), makeRow("Nach 2200", "01.01.2201"),
                            makeRow("Fern", "24.12.3300"), makeRow("Schalttag fern", "29.02.3296"),
                            makeRow("Offen", "17.05.----"), makeRow("Normal", "05.03.1980", "Kollegin")});
    }

    // 29 February on 29 February in leap years and on 1 March in the others, for every
    // reader, calcurse too (which reads no BYYEARDAY and no RDATE); its neighbours stay.
    void leapDayEveryReaderShows_data() { addReaders(); }
    void leapDayEveryReaderShows()
    {
        QFETCH(QString, reader);
        checkEveryRowShown(reader, {makeRow("Schaltjahrkind", "29.02.1964", "Bruder"),
                                    makeRow("Schalttag offen", "29.02.----"), makeRow("Schalttag 2000", "29.02.2000"),
                                    makeRow("Ende Februar", "28.02.1999"), makeRow("Märzanfang", "01.03.2001")});
    }

    // Control characters of a name or remark (a collection written by another program may
    // hold them) reach no text property: the bytes of the file hold none but the line ends,
    // and every reader shows the name and remark without them.
    void controlCharactersLeftOut_data() { addReaders(); }
    void controlCharactersLeftOut()
    {
        QFETCH(QString, reader);
        QString name = QStringLiteral("Steuer") + QChar(0x01) + QStringLiteral("zeichen") + QChar(0x7f) + QChar(0x1b) +
                       QStringLiteral(" Tab\tEnde") + QChar(0x08);
        QString remark = QStringLiteral("a") + QChar(0x1f) + QStringLiteral("b") + QChar(0x0b) + QChar(0x0c) +
                         QChar(0x0d) + QStringLiteral("c") + QChar(0x07);
        const CollectorRow row = makeRow(name, "03.04.1950", remark);
        const QByteArray bytes = CalendarBytes({row}, calendarOptions(7));
        for (const char c : bytes) {
            const auto u = static_cast<unsigned char>(c);
            QVERIFY2(u >= 0x20 ? u != 0x7f : (u == '\t' || u == '\r' || u == '\n'),
                     qPrintable(QStringLiteral("byte 0x%1 in the file").arg(u, 2, 16, QLatin1Char('0'))));
        }
        const Calendar cal = parse(bytes);
        QVERIFY2(cal.valid, qPrintable(cal.failure));
        QCOMPARE(cal.events.first().summary, QStringLiteral("Steuerzeichen Tab\tEnde (*1950)"));
        QCOMPARE(cal.events.first().description.value_or(QString()), QStringLiteral("abc"));
        QCOMPARE(cal.events.first().alarmDescription.value_or(QString()),
                 QStringLiteral("Steuerzeichen Tab\tEnde (*1950)"));

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("z.ics"));
        QVERIFY(writeFile(file, bytes));
        const Reading reading = readWith(reader, file, dir.filePath(QStringLiteral("reader")));
        QVERIFY2(reading.failure.isEmpty(), qPrintable(reading.failure));
        QCOMPARE(reading.summaries, QStringList{summaryOf(row)});
        if (!reading.descriptions.isEmpty())
            QCOMPARE(reading.descriptions, QStringList{QStringLiteral("abc")});
    }

    // khal takes every event of the sample collection into a calendar of its own and shows
    // the leap-day child on 1 March of a common year and on 29 February of a leap year.
    void importedByKhal()
    {
        const QList<CollectorRow> rows = sampleCollection();
        QCOMPARE(rows.size(), 61);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Jahrestage.ics"));
        QVERIFY(writeFile(file, CalendarBytes(rows, calendarOptions(7))));
        const Khal khal(dir.filePath(QStringLiteral("khal")));
        const RunResult r = khal.import(file);
        QVERIFY2(r.finished && r.exitCode == 0, qPrintable(QStringLiteral("khal (scripts/setup.sh installs it): ") +
                                                           QString::fromUtf8(r.err.right(600))));
        QCOMPARE(khal.storedEvents(), 62); // 29 February gives two
        const QString leapChild = QStringLiteral("Schaltjahrkind Günther (*1964)");
        QVERIFY2(khal.on(QDate(2025, 3, 1)).contains(QStringLiteral("2025-03-01|") + leapChild),
                 qPrintable(khal.on(QDate(2025, 3, 1)).join(QLatin1Char('\n'))));
        QVERIFY(!khal.on(QDate(2025, 2, 28)).join(QString()).contains(leapChild));
        QVERIFY(khal.on(QDate(2028, 2, 29)).contains(QStringLiteral("2028-02-29|") + leapChild));
        QVERIFY(!khal.on(QDate(2028, 3, 1)).join(QString()).contains(leapChild));
    }

    // Every entry gives one event, in list order; an empty list a calendar without events.
    void oneEventPerEntry()
    {
        const Calendar cal = parse(CalendarBytes(family(), calendarOptions(7)));
        QVERIFY2(cal.valid, qPrintable(cal.failure));
        QStringList summaries;
        for (const Event &e : cal.events)
            summaries << e.summary;
        QCOMPARE(summaries, (QStringList{"Max Muster (*1960)", "Jörg Weiß", "Carla (*1980)"}));

        const Calendar empty = parse(CalendarBytes({}, calendarOptions(7)));
        QVERIFY2(empty.valid, qPrintable(empty.failure));
        QCOMPARE(empty.events.size(), 0);
    }

    // The file's text form: UTF-8, every line ended by CR LF, none longer than 75 bytes
    // (a long name is folded), the text characters escaped as the format says.
    void textForm()
    {
        const QString longName = QStringLiteral("Ä").repeated(60) + QStringLiteral(", ; Ende");
        const QByteArray bytes =
            CalendarBytes({makeRow(longName, "01.01.2001", QStringLiteral("Köln; Süd"))}, calendarOptions(7));
        QVERIFY(bytes.startsWith("BEGIN:VCALENDAR\r\n"));
        QVERIFY(bytes.endsWith("END:VCALENDAR\r\n"));
        QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
        QCOMPARE(bytes.count('\r'), bytes.count("\r\n"));
        for (const QByteArray &line : bytes.split('\n'))
            QVERIFY2(line.size() <= 75 + 1, line.constData());
        QVERIFY(bytes.contains("\r\n "));                   // folded
        QVERIFY(bytes.contains("DESCRIPTION:Köln\\; Süd")); // escaped by libical, UTF-8
        QVERIFY(bytes.contains("DTSTART;VALUE=DATE:20010101\r\n"));
        QVERIFY(bytes.contains("RRULE:FREQ=YEARLY\r\n"));
        QVERIFY(bytes.contains("TRIGGER:-P7D\r\n"));
        // The folded summary unfolds to the name, each character whole.
        QVERIFY(QString::fromUtf8(bytes).toUtf8() == bytes);
        const Calendar cal = parse(bytes);
        QVERIFY2(cal.valid, qPrintable(cal.failure));
        QCOMPARE(cal.events.first().summary, longName + QStringLiteral(" (*2001)"));

        const QByteArray leap = CalendarBytes({makeRow("S", "29.02.2000")}, calendarOptions(0));
        QVERIFY(leap.contains("\r\nRRULE:FREQ=YEARLY;BYMONTHDAY=29;BYMONTH=2\r\n"));
        QVERIFY(leap.contains("\r\nDTSTART;VALUE=DATE:20010301\r\nRRULE:FREQ=YEARLY\r\n"));
        QVERIFY(leap.contains("\r\nEXDATE;VALUE=DATE:20040301\r\n"));
        QVERIFY(leap.contains("\r\nEXDATE;VALUE=DATE:21240301\r\n")); // 100 years after the export
        QVERIFY(!leap.contains("EXDATE;VALUE=DATE:2128"));
        QVERIFY(!leap.contains("EXDATE;VALUE=DATE:21000301")); // 2100 is a common year
    }

    // A UID belongs to the entry: the same in every export (whatever the time and the
    // other entries), different for different entries, unique in a file when an entry is
    // there twice.
    void uids()
    {
        const QList<CollectorRow> rows = family();
        const QStringList first = CalendarUids(rows);
        for (const QString &uid : first)
            QVERIFY2(uid.endsWith(QStringLiteral("@qavimor")), qPrintable(uid));
        QCOMPARE(QSet<QString>(first.begin(), first.end()).size(), rows.size());

        // Two exports at different times: the same UIDs in the files.
        const Calendar a = parse(CalendarBytes(rows, calendarOptions(7)));
        const Calendar b = parse(CalendarBytes(rows, calendarOptions(3, kNow.addDays(40))));
        QVERIFY(a.valid && b.valid);
        for (int i = 0; i < rows.size(); ++i) {
            QCOMPARE(a.events.at(i).uid, first.at(i));
            QCOMPARE(b.events.at(i).uid, first.at(i));
        }
        QVERIFY(a.events.first().dtstamp != b.events.first().dtstamp);

        // Another entry before it leaves an entry's UID as it was.
        QList<CollectorRow> more = rows;
        more.prepend(makeRow("Neu", "01.01.2001"));
        QCOMPARE(CalendarUids(more).mid(1), first);

        // Each field counts.
        const CollectorRow max = rows.first();
        CollectorRow otherRemark = max;
        otherRemark.remark = QStringLiteral("Pate");
        CollectorRow otherDate = max;
        otherDate.date = QStringLiteral("24.12.----");
        CollectorRow shifted = max; // the same characters, split otherwise
        shifted.name = QStringLiteral("Max Muster24.12.1960");
        shifted.date = QStringLiteral("");
        const QStringList variants = CalendarUids({max, otherRemark, otherDate, shifted});
        QCOMPARE(QSet<QString>(variants.begin(), variants.end()).size(), 4);

        // The same entry three times: three UIDs, the first as it is alone.
        const QList<CollectorRow> twice = {max, rows.at(1), max, max};
        const QStringList dup = CalendarUids(twice);
        QCOMPARE(QSet<QString>(dup.begin(), dup.end()).size(), 4);
        QCOMPARE(dup.at(0), first.at(0));
        QCOMPARE(dup, CalendarUids(twice));
        const Calendar c = parse(CalendarBytes(twice, calendarOptions(7)));
        QVERIFY2(c.valid, qPrintable(c.failure));
        QStringList inFile;
        for (const Event &e : c.events)
            inFile << e.uid;
        QCOMPARE(inFile, dup);
    }

    // For a calendar server, one calendar per entry: the file's head and exactly the
    // entry's VEVENT of the file, its UID counted over the whole list (so an entry there
    // twice gets "-2" in both forms); a row without a date gives none, as in the file.
    void perEntryCalendars()
    {
        QList<CollectorRow> rows = family();
        rows.insert(1, rows.first());
        rows.insert(2, makeRow("Kein Datum", "31.02.2001"));
        rows.append(makeRow("Schalttag", "29.02.----", QString(200, QLatin1Char('x'))));
        const CalendarOptions options = calendarOptions(7);
        const QByteArray file = CalendarBytes(rows, options);
        const QByteArray head = file.left(file.indexOf("BEGIN:VEVENT"));
        const QList<EntryCalendar> calendars = CalendarPerEntry(rows, options);
        QCOMPARE(calendars.size(), rows.size()); // one row without a date, 29 February with two
        const QStringList uids = CalendarUids(rows);
        qsizetype searchFrom = 0;
        QList<int> rowsSeen;
        for (const EntryCalendar &c : calendars) {
            rowsSeen << c.row;
            QVERIFY(c.uid == uids.at(c.row) || (rows.at(c.row).date.startsWith(QLatin1String("29.02.")) &&
                                                c.uid == LeapDayMarchUid(uids.at(c.row))));
            QVERIFY(c.bytes.startsWith(head));
            QVERIFY(c.bytes.endsWith("END:VEVENT\r\nEND:VCALENDAR\r\n"));
            QByteArray event = c.bytes.mid(head.size(), c.bytes.size() - head.size() - 15);
            QCOMPARE(event.count("BEGIN:VEVENT"), 1);
            // The published event also carries the suite's mark; the file's events do not.
            const QByteArray mark = QByteArray(kEventMark) + ":1\r\n";
            QCOMPARE(event.count(mark), 1);
            event.remove(event.indexOf(mark), mark.size());
            // The same bytes at the same place in the file's order.
            const qsizetype at = file.indexOf(event, searchFrom);
            QVERIFY2(at >= searchFrom, event.constData());
            searchFrom = at + event.size();
            const Calendar parsed = parse(c.bytes);
            QVERIFY2(parsed.valid, qPrintable(parsed.failure));
            QCOMPARE(parsed.events.size(), 1);
            QCOMPARE(parsed.events.first().uid, c.uid);
        }
        QCOMPARE(rowsSeen, (QList<int>{0, 1, 3, 4, 5, 5}));
        QCOMPARE(calendars.at(5).uid, LeapDayMarchUid(uids.at(5)));
        QCOMPARE(calendars.at(1).uid,
                 QString(calendars.at(0).uid).replace(QStringLiteral("@qavimor"), QStringLiteral("-2@qavimor")));
    }

    // The reminder days come from "Basisvorschau" in the settings store.
    void alarmDaysFromTheSettings_data()
    {
        QTest::addColumn<QString>("stored"); // "<missing>": never written
        QTest::addColumn<int>("days");
        QTest::newRow("never written: its default") << "<missing>" << 7;
        QTest::newRow("0") << "0" << 0;
        QTest::newRow("14") << "14" << 14;
        QTest::newRow("blanks around") << " 5 " << 5;
        QTest::newRow("negative") << "-3" << -3;
        QTest::newRow("beyond the output's range") << "400" << 28;
        QTest::newRow("no number: the default") << "viele" << 7;
        QTest::newRow("not finite") << "inf" << 0;
    }
    void alarmDaysFromTheSettings()
    {
        QFETCH(QString, stored);
        QFETCH(int, days);
        clearSettings();
        if (stored != QLatin1String("<missing>"))
            QVERIFY(WriteSetting(QStringLiteral("Browser"), QStringLiteral("Basisvorschau"), stored));
        QCOMPARE(CalendarAlarmDays(), days);
    }

    void proposedFileName_data()
    {
        QTest::addColumn<QString>("collection");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("a collection") << "/home/a/Jahrestage.qav"
                                      << "Jahrestage.ics";
        QTest::newRow("dots in the name") << "/home/a/Familie 2.0.QAV"
                                          << "Familie 2.0.ics";
        QTest::newRow("unnamed") << "unbenannt.QAV"
                                 << "unbenannt.ics";
        QTest::newRow("no name") << ""
                                 << "Jahrestage.ics";
    }
    void proposedFileName()
    {
        QFETCH(QString, collection);
        QFETCH(QString, proposed);
        QCOMPARE(CalendarFileName(collection), proposed);
    }

    // The fourth option of the real wizard: Next goes to the save page, Back returns, and
    // "&Sichern" writes the calendar with the stored preview days and the clock's time.
    void throughTheWizard()
    {
        clearSettings();
        QVERIFY(WriteSetting(QStringLiteral("Browser"), QStringLiteral("Basisvorschau"), QStringLiteral("3")));
        Wizard w;
        QCOMPARE(w.wizard.Option1(3)->text(), QStringLiteral("&als Kalender (iCalendar) exportieren"));
        QVERIFY(w.wizard.Option1(2)->isChecked());
        w.toSavePage();
        QCOMPARE(w.wizard.pages()->currentIndex(), WizardPage::kSave);
        QVERIFY(!w.wizard.cmdWeiter()->isEnabled());
        QVERIFY(w.wizard.cmdZurueck()->isEnabled());
        w.click(w.wizard.cmdZurueck());
        QCOMPARE(w.wizard.pages()->currentIndex(), WizardPage::kFirst);
        QVERIFY(!w.wizard.cmdZurueck()->isEnabled());
        QVERIFY(w.wizard.cmdWeiter()->isEnabled());
        w.click(w.wizard.cmdWeiter());
        QCOMPARE(w.wizard.pages()->currentIndex(), WizardPage::kSave);

        w.wizard.Check3()->setChecked(true);
        const QString p = w.path(QStringLiteral("familie.ics"));
        w.dialogs->answerText(p);
        w.click(w.wizard.SSCommand1());

        const DialogRecord save = w.dialogs->records().first();
        QCOMPARE(save.kind, QStringLiteral("save"));
        QCOMPARE(save.title, QStringLiteral("Kalender speichern als.."));
        const FileDialogOptions &o = w.recorder.lastSave;
        QCOMPARE(o.filters.at(o.filterIndex).description, QStringLiteral("iCalendar (*.ics)"));
        QCOMPARE(o.filters.at(o.filterIndex).patterns, QStringLiteral("*.ics"));
        QCOMPARE(o.fileName, QStringLiteral("Familie.ics"));

        const QByteArray bytes = readBytes(p);
        QCOMPARE(bytes, CalendarBytes(family(), calendarOptions(3)));
        const Calendar cal = parse(bytes);
        QVERIFY2(cal.valid, qPrintable(cal.failure));
        QCOMPARE(cal.events.size(), 3);
        QCOMPARE(cal.events.at(1).dtstart, QStringLiteral("20250517"));
        for (const Event &e : cal.events)
            QCOMPARE(e.alarmTrigger, QStringLiteral("-P3D"));
        QCOMPARE(w.opened, QStringList{p});
        QCOMPARE(w.wizard.page(), FirstPage());
        QVERIFY(w.wizard.Option1(3)->isChecked());
        QVERIFY(!w.model.isModified());
        QCOMPARE(w.dialogs->messages().size(), 0);
    }

    // The first page's Alt letters are distinct (options and buttons), and the calendar
    // option's letter chooses it.
    void altLettersOfTheFirstPage()
    {
        Wizard w;
        w.wizard.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w.wizard));
        QStringList letters;
        for (QAbstractButton *b : w.wizard.findChildren<QAbstractButton *>()) {
            if (!b->isVisibleTo(&w.wizard))
                continue;
            const QString text = QString(b->text()).remove(QStringLiteral("&&"));
            const qsizetype amp = text.indexOf(QLatin1Char('&'));
            if (amp >= 0 && amp + 1 < text.size())
                letters << text.at(amp + 1).toLower();
        }
        QCOMPARE(letters.size(), 7); // four options, three buttons
        QStringList distinct = letters;
        distinct.removeDuplicates();
        QCOMPARE(distinct.size(), letters.size());

        QVERIFY(w.wizard.Option1(2)->isChecked());
        // A button's Alt letter clicks it a moment later (as a click shows).
        QTest::keyClick(&w.wizard, Qt::Key_A, Qt::AltModifier);
        QTRY_VERIFY(w.wizard.Option1(3)->isChecked());
        QCOMPARE(QApplication::focusWidget(), w.wizard.Option1(3));
        // The designed letter still chooses the old format.
        QTest::keyClick(&w.wizard, Qt::Key_K, Qt::AltModifier);
        QTRY_VERIFY(w.wizard.Option1(0)->isChecked());
        w.click(w.wizard.cmdWeiter());
        QCOMPARE(w.wizard.pages()->currentIndex(), 7);
    }

    // Something that is no file in the way: the write error box, nothing written.
    void writeError()
    {
        Wizard w;
        const QString p = w.path(QStringLiteral("familie.ics"));
        QVERIFY(QDir().mkdir(p));
        w.toSavePage();
        w.dialogs->answerText(p);
        QCOMPARE(w.wizard.save(), ExportOutcome::Failed);
        const QList<DialogRecord> boxes = w.dialogs->messages();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().title, QStringLiteral("QAV2.0-Export: Fehler beim schreiben"));
        QCOMPARE(boxes.first().icon, MsgIcon::Critical);
        QVERIFY2(boxes.first().text.startsWith(QStringLiteral(" 75  -  ")), qPrintable(boxes.first().text));
        QVERIFY(
            boxes.first().text.endsWith(QStringLiteral("\n\nBeheben Sie den Fehler und versuchen Sie es erneut !")));
        QVERIFY(QFileInfo(p).isDir());
        QCOMPARE(QDir(w.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
        QVERIFY(w.opened.isEmpty());
    }
};

QTEST_MAIN(IcalExportTest)
#include "test_icalexport.moc"
