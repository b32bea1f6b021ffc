// What the control centre writes, and what the other programs take from it, through their
// own readers: one table of control value -> stored text -> reading.

#include "centresettings.h"
#include "controller.h"
#include "core/companions.h"
#include "core/settings.h"
#include "datewatch.h"
#include "fixedclock.h"
#include "outputsettings.h"
#include "testsupport.h"

#include <QHash>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace qav;
using namespace qav::test;

namespace {

// The fixed day that every reader and the controller run take as today. Results about what is due
// therefore never depend on the day the test runs.
const QDate kToday(2024, 6, 10);

// The controller's run with an idle test over one collection whose entry is due in two
// days: what it did, as it would show it.
QString controllerRun()
{
    // Each call gets its own temporary folder, removed when the function returns. No row sees a
    // collection or its side effects from an earlier row.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Jahrestage.qav"));
    // One entry dated two days after kToday. A preview of 2 days or more reaches it and starts the
    // output; a preview of 1 or 0 days does not, and yields "nothing due".
    writeCollection(path, {line(QStringLiteral("Anna"), QStringLiteral("12.06.1970"))});
    FixedClock clock(kToday);
    StatusDisplay none;
    Controller controller(clock, none);
    QString started;
    // The starter only records that the output would start, and returns true as if the start
    // succeeded. No program is launched.
    controller.setStarter([&](Program, const QString &) {
        started = QStringLiteral("output started");
        return true;
    });
    // The player is replaced by one that does nothing, so the run plays no sound whatever the
    // Sound setting says.
    controller.setPlayer([](const QString &) {});
    // ScopedDialogs records every message box instead of showing it. Yes is queued before the run,
    // because the idle-test question comes up inside run().
    ScopedDialogs dialogs;
    dialogs->answer(MsgResult::Yes); // its question before the output, when asked
    controller.run(path);
    // On failure the result is "error: " and the first line of the first recorded box. A row that
    // expects "output started" then shows the cause in its failure text.
    if (controller.outcome() == Controller::Outcome::Failed)
        return QStringLiteral("error: ") + dialogs->messages().value(0).text.section(QLatin1Char('\n'), 0, 0);
    // An empty "started" means the controller ran without calling the starter, which the table
    // spells as "nothing due".
    return started.isEmpty() ? QStringLiteral("nothing due") : started;
}

// Turns a switch reading into the same "on"/"off" text the table uses, so readings compare as
// strings and print readably on failure.
QString yesNo(bool on)
{
    return on ? QStringLiteral("on") : QStringLiteral("off");
}

// One line of the table: a change made in the centre, the key and text it must be stored as, and
// what one reading program takes from that text.
struct Row {
    const char *name;
    std::function<void(CentreSettings &)> edit; // what the user set in the centre
    const char *key;                            // the key it is written to
    const char *stored;                         // the text written
    const char *reader;                         // who reads it
    std::function<QString()> read;              // what that reader takes
    // The expected result of read(), compared as text.
    const char *taken;
};

} // namespace

class TestCentreReaders : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test function, so no stored key from an earlier function affects the first
    // row.
    void init() { clearSettings(); }
    void everyReaderTakesWhatTheCentreWrote();
    void switchShownAsItsProgramReadsIt_data();
    void switchShownAsItsProgramReadsIt();
};

void TestCentreReaders::everyReaderTakesWhatTheCentreWrote()
{
    using C = CentreSettings;
    // Loads the output's settings anew on each call, so it sees what the current row has just
    // saved.
    auto output = [] { return OutputSettings::load(kToday); };
    // Builds a fresh DateWatch on the fixed clock with an empty second argument. It loads the
    // stored settings and reports whether the watch is on.
    auto watchOn = [] {
        FixedClock clock(kToday);
        DateWatch watch(clock, QString());
        watch.loadSettings();
        return yesNo(watch.isOn());
    };
    // Worked cases: "12abc" is stored as 12 and "2,5" or "2.7" as 2, the whole number in front.
    // "30" is stored as 28 and "abc" as 0. "ab" for the most collections is stored as typed, but
    // the tray's limit reads it as 3. Window state 7 is stored and read unchanged.
    const QList<Row> rows = {
        // Preview days: the whole number in range, whatever was typed.
        {"preview 12abc", [](C &c) { c.previewDays = QStringLiteral("12abc"); }, "Basisvorschau", "12", "output",
         [&] { return QString::number(output().previewDays); }, "12"},
        {"preview 2,5", [](C &c) { c.previewDays = QStringLiteral("2,5"); }, "Basisvorschau", "2", "controller",
         controllerRun, "output started"},
        {"preview 2.7", [](C &c) { c.previewDays = QStringLiteral("2.7"); }, "Basisvorschau", "2", "controller",
         controllerRun, "output started"},
        {"preview 1", [](C &c) { c.previewDays = QStringLiteral("1"); }, "Basisvorschau", "1", "controller",
         controllerRun, "nothing due"},
        {"preview 30 never left", [](C &c) { c.previewDays = QStringLiteral("30"); }, "Basisvorschau", "28", "output",
         [&] { return QString::number(output().previewDays); }, "28"},
        {"preview abc", [](C &c) { c.previewDays = QStringLiteral("abc"); }, "Basisvorschau", "0", "controller",
         controllerRun, "nothing due"},
        // Sound switch.
        {"sound off, controller", [](C &c) { c.sound = Unchecked; }, "Sound", "0", "controller",
         [] { return yesNo(readSwitch(setting::controller::Sound)); }, "off"},
        {"sound off, output", [](C &c) { c.sound = Unchecked; }, "Sound", "0", "output",
         [&] { return yesNo(output().playSound); }, "off"},
        {"sound on, output", [](C &c) { c.sound = Checked; }, "Sound", "1", "output",
         [&] { return yesNo(output().playSound); }, "on"},
        {"sound off, collector", [](C &c) { c.sound = Unchecked; }, "Sound", "0", "collector",
         [] { return yesNo(readSwitch(setting::collector::Sound)); }, "off"},
        {"start sound", [](C &c) { c.soundFiles[0] = QStringLiteral("/k/start.wav"); }, "Sound0", "/k/start.wav",
         "collector", [] { return readText(setting::collector::Sound0); }, "/k/start.wav"},
        {"start sound, output", [](C &c) { c.soundFiles[0] = QStringLiteral("/k/start.wav"); }, "Sound0",
         "/k/start.wav", "output", [&] { return output().sound0; }, "/k/start.wav"},
        {"hit sound", [](C &c) { c.soundFiles[1] = QStringLiteral("/k/hit.wav"); }, "Sound1", "/k/hit.wav",
         "controller", [] { return readText(setting::controller::Sound1); }, "/k/hit.wav"},
        {"no-hit sound cleared", [](C &c) { c.soundFiles[2].clear(); }, "Sound2", "", "controller",
         [] { return readText(setting::controller::Sound2); }, ""},
        // Look-back.
        {"look-back off, output", [](C &c) { c.lookBack = Unchecked; }, "versaeumte pruefen", "0", "output",
         [&] { return yesNo(output().lookBack); }, "off"},
        {"look-back off, controller", [](C &c) { c.lookBack = Unchecked; }, "versaeumte pruefen", "0", "controller",
         [] { return yesNo(!readSwitch(setting::controller::VersaeumtePruefen, SwitchTest::IsZero)); }, "off"},
        {"look-back off, tray", [](C &c) { c.lookBack = Unchecked; }, "versaeumte pruefen", "0", "tray",
         [] { return yesNo(readSwitch(setting::tray::VersaeumtePruefen)); }, "off"},
        // The output's window state.
        {"output maximised", [](C &c) { c.outputWindowState = QStringLiteral("2"); }, "StartQAV", "2", "output",
         [&] { return QString::number(output().startState); }, "2"},
        {"output state 7 kept", [](C &c) { c.outputWindowState = QStringLiteral("7"); }, "StartQAV", "7", "output",
         [&] { return QString::number(output().startState); }, "7"},
        // Idle test and its question.
        {"idle test off", [](C &c) { c.idleTest = Unchecked; }, "Leerlauftest", "0", "controller",
         [] { return yesNo(readSwitch(setting::controller::Leerlauftest)); }, "off"},
        {"idle test on", [](C &c) { c.idleTest = Checked; }, "Leerlauftest", "1", "controller",
         [] { return yesNo(readSwitch(setting::controller::Leerlauftest)); }, "on"},
        {"question off", [](C &c) { c.idleTestQuestion = Unchecked; }, "LeerlauftestSA", "0", "controller",
         [] { return yesNo(readSwitch(setting::controller::LeerlauftestSA)); }, "off"},
        {"status window off", [](C &c) { c.controllerStatus = Unchecked; }, "ShowLLT", "0", "controller",
         [] { return yesNo(readSwitch(setting::controller::ShowLLT)); }, "off"},
        // Date watch and multiple control.
        {"date watch off", [](C &c) { c.dateControl = Unchecked; }, "Datumkontrolle", "0", "tray", watchOn, "off"},
        {"date watch on", [](C &c) { c.dateControl = Checked; }, "Datumkontrolle", "1", "tray", watchOn, "on"},
        {"multiple control on", [](C &c) { c.multipleControl = Checked; }, "MultiLLTest", "1", "tray",
         [] { return yesNo(readSwitch(setting::tray::MultiLLTest)); }, "on"},
        {"most collections 25", [](C &c) { c.maxCollections = QStringLiteral("25"); }, "MaxSam", "25", "tray",
         [] { return QString::number(multipleControlLimit(readText(setting::tray::MaxSam))); }, "25"},
        {"most collections ab", [](C &c) { c.maxCollections = QStringLiteral("ab"); }, "MaxSam", "ab", "tray",
         [] { return QString::number(multipleControlLimit(readText(setting::tray::MaxSam))); }, "3"},
        // The output's columns and symbols.
        {"remark off", [](C &c) { c.remark = Unchecked; }, "Rem", "0", "output",
         [&] { return yesNo(output().scan.remarkOn); }, "off"},
        {"elapsed off", [](C &c) { c.elapsed = Unchecked; }, "Vergangenes", "0", "output",
         [&] { return yesNo(output().scan.elapsedOn); }, "off"},
        {"weekday off", [](C &c) { c.weekday = Unchecked; }, "Wochentag", "0", "output",
         [&] { return yesNo(output().scan.weekdayOn); }, "off"},
        {"zodiac on", [](C &c) { c.zodiac = Checked; }, "Sternzeichen", "1", "output",
         [&] { return yesNo(output().scan.zodiacOn); }, "on"},
        {"symbols shown", [](C &c) { c.symbolsHidden = Unchecked; }, "NoBild", "0", "output",
         [&] { return yesNo(output().scan.symbolsShown); }, "on"},
        {"symbols hidden", [](C &c) { c.symbolsHidden = Checked; }, "NoBild", "1", "output",
         [&] { return yesNo(output().scan.symbolsShown); }, "off"},
        // Date format and standard collection.
        {"date format", [](C &c) { c.dateFormat = QStringLiteral("dddd, dd.mm.yyyy"); }, "Datumformatierung",
         "dddd, dd.mm.yyyy", "output", [] { return readDateFormat(); }, "dddd, dd.mm.yyyy"},
        {"standard collection, output", [](C &c) { c.standardCollection = QStringLiteral("/s/Familie.qav"); },
         "Standardsammlung", "/s/Familie.qav", "output", [&] { return output().standardCollection; }, "/s/Familie.qav"},
        {"standard collection, tray", [](C &c) { c.standardCollection = QStringLiteral("/s/Familie.qav"); },
         "Standardsammlung", "/s/Familie.qav", "tray", [] { return readText(setting::tray::Standardsammlung); },
         "/s/Familie.qav"},
        {"standard collection, collector", [](C &c) { c.standardCollection = QStringLiteral("/s/Familie.qav"); },
         "Standardsammlung", "/s/Familie.qav", "collector",
         [] { return readText(setting::collector::Standardsammlung); }, "/s/Familie.qav"},
    };
    // Every row is checked on its own: settings cleared, loaded, edited, saved, then the stored
    // text and the reader's result are compared.
    for (const Row &row : rows) {
        // Clears the store so a row never inherits keys written by the previous row.
        clearSettings();
        // The controller's check looks at today, not at a "Lastcall" of another row.
        CentreSettings values;
        // Loading from an empty store fills every field with what the centre shows by default, so
        // a save writes all keys and the row's edit is the only deliberate change.
        LoadSettings(values);
        values.lookBack = Unchecked;
        // The row's edit comes after the look-back reset, so the look-back rows decide that value
        // themselves.
        row.edit(values);
        // A failed save stops the test with the row's name as the message.
        QVERIFY2(SaveSettings(values), row.name);
        const QString stored = ReadSetting(QLatin1String(section::Browser), QLatin1String(row.key), "<none>");
        QVERIFY2(stored == QString::fromUtf8(row.stored),
                 qPrintable(QStringLiteral("%1: stored %2").arg(QLatin1String(row.name), stored)));
        // The reader goes through its own program's loading code, not through the centre's.
        const QString taken = row.read();
        QVERIFY2(taken == QString::fromUtf8(row.taken),
                 qPrintable(
                     QStringLiteral("%1: %2 takes %3").arg(QLatin1String(row.name), QLatin1String(row.reader), taken)));
    }
}

namespace {

// A reading program's name and a call that says whether it takes the switch as on.
struct Reader {
    const char *name;
    std::function<bool()> read;
};

// A check box of the centre, given as a pointer to its int field in CentreSettings, with the
// readers of the same key.
struct SwitchRow {
    int CentreSettings::*box;
    QList<Reader> readers; // the first acts on the box's meaning; the others read it too
};

// Every check box of the centre with the programs that read its key, through their own code.
const QHash<QString, SwitchRow> &switchRows()
{
    // Built once, on the first call, and kept for all data rows and test runs of this process.
    static const QHash<QString, SwitchRow> rows = [] {
        // Each reader below copies this lambda by value, so it stays valid after the builder
        // returns.
        auto output = [] { return OutputSettings::load(kToday); };
        QHash<QString, SwitchRow> r;
        r.insert("Sound", {&CentreSettings::sound,
                           {{"controller", [] { return readSwitch(setting::controller::Sound); }},
                            {"collector", [] { return readSwitch(setting::collector::Sound); }},
                            {"output at its start", [=] { return output().playSound; }}}});
        // The controller's reading is the negation of its IsZero test. It counts as on whenever
        // the stored text fails that test.
        r.insert(
            "versaeumte pruefen",
            {&CentreSettings::lookBack,
             {{"tray", [] { return readSwitch(setting::tray::VersaeumtePruefen); }},
              {"output", [=] { return output().lookBack; }},
              {"output, look-back off", [=] { return output().lookBackOff; }},
              {"controller", [] { return !readSwitch(setting::controller::VersaeumtePruefen, SwitchTest::IsZero); }}}});
        r.insert("Leerlauftest", {&CentreSettings::idleTest,
                                  {{"controller", [] { return readSwitch(setting::controller::Leerlauftest); }}}});
        r.insert("LeerlauftestSA", {&CentreSettings::idleTestQuestion,
                                    {{"controller", [] { return readSwitch(setting::controller::LeerlauftestSA); }}}});
        r.insert("ShowLLT", {&CentreSettings::controllerStatus,
                             {{"controller", [] { return readSwitch(setting::controller::ShowLLT); }}}});
        // A fresh DateWatch on the fixed clock for each reading, so every call reflects what is
        // stored at that moment.
        r.insert("Datumkontrolle", {&CentreSettings::dateControl, {{"tray", [] {
                                                                        FixedClock clock(kToday);
                                                                        DateWatch watch(clock, QString());
                                                                        watch.loadSettings();
                                                                        return watch.isOn();
                                                                    }}}});
        r.insert("MultiLLTest",
                 {&CentreSettings::multipleControl, {{"tray", [] { return readSwitch(setting::tray::MultiLLTest); }}}});
        r.insert("Rem", {&CentreSettings::remark, {{"output", [=] { return output().scan.remarkOn; }}}});
        r.insert("Vergangenes", {&CentreSettings::elapsed, {{"output", [=] { return output().scan.elapsedOn; }}}});
        r.insert("Wochentag", {&CentreSettings::weekday, {{"output", [=] { return output().scan.weekdayOn; }}}});
        r.insert("Sternzeichen", {&CentreSettings::zodiac, {{"output", [=] { return output().scan.zodiacOn; }}}});
        // The box's meaning is "hidden", so the reading is the negation of symbolsShown. A checked
        // box and "on" then agree.
        r.insert("NoBild", {&CentreSettings::symbolsHidden, {{"output", [=] { return !output().scan.symbolsShown; }}}});
        return r;
    }();
    return rows;
}

// Joins every reader's result as "name=on/off". Two calls compare as one string before and after a
// save.
QString readings(const SwitchRow &row)
{
    QStringList out;
    for (const Reader &r : row.readers)
        out << QLatin1String(r.name) + QLatin1Char('=') + yesNo(r.read());
    return out.join(QLatin1String(", "));
}

} // namespace

void TestCentreReaders::switchShownAsItsProgramReadsIt_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    // Texts a stored value may hold: plain digits, a negative, decimals with point and comma,
    // leading spaces, words and junk. "2" is the greyed state.
    const QStringList texts = {"1", "0", "-1", "1.0", "abc", " 1", "0.0", " 0", "true", "false", "0,0", "2"};
    // QHash keys come in no fixed order. Sorting them gives stable data row names from run to run.
    QStringList keys = switchRows().keys();
    keys.sort();
    for (const QString &key : keys)
        for (const QString &text : texts)
            QTest::newRow(qPrintable(key + QStringLiteral(" \"") + text + QLatin1Char('"'))) << key << text;
}

void TestCentreReaders::switchShownAsItsProgramReadsIt()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    const SwitchRow &row = switchRows()[key];
    // Writes the raw text straight under the key, bypassing the centre, as another program or a
    // hand edit could leave it.
    QVERIFY(WriteSetting(QLatin1String(section::Browser), key, text));
    // Snapshot of every reader's meaning before the centre touches the key.
    const QString before = readings(row);
    CentreSettings values;
    LoadSettings(values);
    // What the box shows is what the program that acts on it reads; "2" is the greyed state.
    const int shown = values.*row.box;
    // Greyed is only a display state. For "2" the test checks the box state alone, not a reader's
    // on/off.
    if (text == QLatin1String("2"))
        QCOMPARE(shown, int(Greyed));
    else
        QCOMPARE(shown == Checked ? QStringLiteral("on") : QStringLiteral("off"), yesNo(row.readers.first().read()));
    // A save with the box untouched changes no reader's meaning.
    QVERIFY(SaveSettings(values));
    // Saving an untouched box must leave every reader's result as it was. For example, " 1" or
    // "1.0" must not be rewritten to a text that some reader takes differently.
    QCOMPARE(readings(row), before);
    CentreSettings again;
    LoadSettings(again);
    // A second load after the save shows the same state, so an unedited box is stable across save
    // and load.
    QCOMPARE(again.*row.box, shown);
    // A box the user changes is written as its state.
    values.*row.box = shown == Checked ? Unchecked : Checked;
    QVERIFY(SaveSettings(values));
    // Once changed, the stored text is the decimal form of the box's enum value.
    QCOMPARE(ReadSetting(QLatin1String(section::Browser), key, QString()), QString::number(values.*row.box));
}

QTEST_MAIN(TestCentreReaders)
#include "test_centre_readers.moc"
