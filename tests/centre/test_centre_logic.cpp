// The control centre's rules without a window: the number fields, the load and save of its
// settings, the sound slots and the commands that start companions.

#include "centrecommands.h"
#include "centredisplay.h"
#include "centresettings.h"
#include "core/companions.h"
#include "core/settings.h"
#include "numberrules.h"
#include "soundslots.h"
#include "testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using namespace qav;
using namespace qav::test;

namespace {

// Records what the commands show.
struct Recorder final : CentreDisplay {
    // Each display call appends one entry, in call order, so a test can check both which calls a
    // command made and their sequence; most commands end with the pair "ready", "status:Bereit.",
    // which the tests find as the last two entries.
    QStringList events; // "busy", "ready", "status:<text>", "info:<text>"
    void ShowBusy() override { events << QStringLiteral("busy"); }
    void ShowReady() override { events << QStringLiteral("ready"); }
    void setStatusText(const QString &t) override { events << QStringLiteral("status:") + t; }
    void setInfoText(const QString &t) override { events << QStringLiteral("info:") + t; }
};

QString browser(const char *key, const QString &fallback = QStringLiteral("<none>"))
{
    return ReadSetting(QLatin1String(section::Browser), QLatin1String(key), fallback);
}

// A failed write is recorded as a test failure, but QVERIFY returns only from this helper, so the
// calling test goes on with the key unset.
void setBrowser(const char *key, const QString &value)
{
    QVERIFY(WriteSetting(QLatin1String(section::Browser), QLatin1String(key), value));
}

} // namespace

class TestCentreLogic : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test function and every data row, so no row finds keys that an earlier row
    // or a previous save left in the store.
    void init() { clearSettings(); }

    void numericValue_data();
    void numericValue();
    void leaveChecks_data();
    void leaveChecks();
    void previewDaysStored_data();
    void previewDaysStored();
    void checkValues_data();
    void checkValues();
    void windowEdge_data();
    void windowEdge();

    void emptyStoreGivesTheDefaults();
    void saveWritesEveryKeyInItsOrder();
    void unusableValuesAreSkippedOneByOne();
    void windowStateKeptWhenNoOptionMatches_data();
    void windowStateKeptWhenNoOptionMatches();
    void dateFormatIndexOutsideTheList();
    void typedDateFormatSurvivesLoadAndSave();
    void emptyDateFormatKeepsTheStored_data();
    void emptyDateFormatKeepsTheStored();
    void failedSaveLeavesTheStore();

    void slotTypingThenDeleting();
    void slotNoSoundEmptiesOnlyTheField();
    void slotBrowseWritesItsKeyAtOnce();
    void slotBrowseCancelled();
    void slotTestOnMissingFile();
    void slotTestIgnoresTheSoundSwitch();

    void standardCollectionDialog();
    void launchButtons_data();
    void launchButtons();
    void tipsFile();
};

// The rows fix the parsing rule: an optional sign, then digits with at most one point; blanks are
// skipped wherever they stand, and the first other character ends the number. So " - 1 2x" reads
// "-12" and gives -12, "1.2.3" stops at the second point with 1.2, and "1e3" stops at "e" with 1.
// A sign alone or no digit gives 0.
void TestCentreLogic::numericValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("digits then letters") << "12abc" << 12.0;
    QTest::newRow("letters") << "abc" << 0.0;
    QTest::newRow("decimal comma stops") << "2,5" << 2.0;
    QTest::newRow("decimal point") << "2.5" << 2.5;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("minus") << "-40" << -40.0;
    QTest::newRow("plus") << "+7" << 7.0;
    QTest::newRow("blanks anywhere") << " - 1 2x" << -12.0;
    QTest::newRow("sign alone") << "-" << 0.0;
    QTest::newRow("second point stops") << "1.2.3" << 1.2;
    QTest::newRow("point first") << ".5" << 0.5;
    QTest::newRow("sign after digits stops") << "3-4" << 3.0;
    QTest::newRow("no exponent") << "1e3" << 1.0;
}

void TestCentreLogic::numericValue()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(qav::numericValue(text), value);
}

// Leaving a field changes its text only when the whole text is a number or is empty. Preview days
// are held to -28..28 and the count to 0..25, so "30" becomes "28", "-5" becomes "0" and "28.5"
// becomes "28", and empty becomes "0". Text with anything else, such as "12abc" or a lone blank,
// stays as typed.
void TestCentreLogic::leaveChecks_data()
{
    QTest::addColumn<bool>("preview"); // txtBasis, else txtAnzahlS
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("left");
    QTest::newRow("basis 30") << true << "30"
                              << "28";
    QTest::newRow("basis -40") << true << "-40"
                               << "-28";
    QTest::newRow("basis abc stays") << true << "abc"
                                     << "abc";
    QTest::newRow("basis empty") << true << ""
                                 << "0";
    QTest::newRow("basis 28 stays") << true << "28"
                                    << "28";
    QTest::newRow("basis -28 stays") << true << "-28"
                                     << "-28";
    QTest::newRow("basis 28.5") << true << "28.5"
                                << "28";
    QTest::newRow("basis 12abc stays") << true << "12abc"
                                       << "12abc";
    QTest::newRow("basis blank stays") << true << " "
                                       << " ";
    QTest::newRow("count 26") << false << "26"
                              << "25";
    QTest::newRow("count -5") << false << "-5"
                              << "0";
    QTest::newRow("count empty") << false << ""
                                 << "0";
    QTest::newRow("count ab stays") << false << "ab"
                                    << "ab";
    QTest::newRow("count 25 stays") << false << "25"
                                    << "25";
    QTest::newRow("count 0 stays") << false << "0"
                                   << "0";
}

void TestCentreLogic::leaveChecks()
{
    QFETCH(bool, preview);
    QFETCH(QString, typed);
    QFETCH(QString, left);
    QCOMPARE(preview ? previewDaysOnLeave(typed) : collectionCountOnLeave(typed), left);
}

// Storing, unlike leaving, always yields a whole number: the numeric value without its fraction
// (-2.7 gives -2), also held to -28..28. A text of 400 nines is still stored as 28.
void TestCentreLogic::previewDaysStored_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("stored");
    QTest::newRow("abc") << "abc" << 0;
    QTest::newRow("12abc") << "12abc" << 12;
    QTest::newRow("2,5") << "2,5" << 2;
    // The readers take a whole number only: a fraction is not written.
    QTest::newRow("2.7") << "2.7" << 2;
    QTest::newRow("-2.7") << "-2.7" << -2;
    // A field never left (the window closed while it had the focus) had no check.
    QTest::newRow("30") << "30" << 28;
    QTest::newRow("-99999") << "-99999" << -28;
    QTest::newRow("many digits") << QString(400, QLatin1Char('9')) << 28;
}

void TestCentreLogic::previewDaysStored()
{
    QFETCH(QString, text);
    QFETCH(int, stored);
    QCOMPARE(previewDaysToStore(text), stored);
}

// Only 0, 1 and 2 are usable check values, with surrounding blanks ignored (" 1 " gives 1);
// anything else, including "true" and empty, has no value.
void TestCentreLogic::checkValues_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value"); // -1: unusable
    QTest::newRow("0") << "0" << 0;
    QTest::newRow("1") << "1" << 1;
    QTest::newRow("2 greyed") << "2" << 2;
    QTest::newRow("3") << "3" << -1;
    QTest::newRow("-1") << "-1" << -1;
    QTest::newRow("true") << "true" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("blanks") << " 1 " << 1;
}

void TestCentreLogic::checkValues()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    // value_or(-1) turns "no value" into -1 for the table, which works because -1 is never a
    // usable check value.
    QCOMPARE(checkValue(text).value_or(-1), value);
}

// The stored twips are divided by 15 to get pixels, then held between the screen's start 0 and 768
// minus the window's 300, that is 0..468. So 1500 gives 100, 9000 gives 600 and thus 468, -500
// gives 0, and text with no number counts as 0.
void TestCentreLogic::windowEdge_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("edge");
    // Screen 0..768 px, window 300 px high, 15 twips a pixel.
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("inside") << "1500" << 100;
    QTest::newRow("below zero") << "-500" << 0;
    QTest::newRow("far beyond") << "99999" << 468;
    // Partly beyond the end: the whole window is brought back.
    QTest::newRow("partly beyond") << "9000" << 468;
    QTest::newRow("no number") << "abc" << 0;
    QTest::newRow("empty") << "" << 0;
}

void TestCentreLogic::windowEdge()
{
    QFETCH(QString, stored);
    QFETCH(int, edge);
    QCOMPARE(clampWindowEdge(stored, 0, 768, 300, 15.0), edge);
}

// With nothing stored, every field takes its default. The default format "d. mmm. yyyy" sits at
// index 3 of the format list, which a save then writes as "Datumformat" 3.
void TestCentreLogic::emptyStoreGivesTheDefaults()
{
    CentreSettings v;
    LoadSettings(v);
    QCOMPARE(v.standardCollection, QStringLiteral("Jahrestage.qav"));
    QCOMPARE(v.previewDays, QStringLiteral("7"));
    for (int box : {v.sound, v.lookBack, v.idleTest, v.idleTestQuestion, v.dateControl, v.remark, v.elapsed, v.weekday,
                    v.zodiac, v.symbolsHidden, v.controllerStatus})
        QCOMPARE(box, int(Checked));
    QCOMPARE(v.multipleControl, int(Unchecked));
    QCOMPARE(v.outputWindowState, QStringLiteral("0"));
    QCOMPARE(v.maxCollections, QStringLiteral("3"));
    QCOMPARE(v.dateFormat, QStringLiteral("d. mmm. yyyy"));
    QCOMPARE(v.dateFormatIndex(), 3);
    for (const QString &f : v.soundFiles)
        QVERIFY(f.isEmpty());
}

// The batch is checked before any save: every Browser key comes first and in exactly this order,
// and the four Server keys follow in their own section.
void TestCentreLogic::saveWritesEveryKeyInItsOrder()
{
    CentreSettings v;
    LoadSettings(v);
    v.leftTwips = 150;
    v.topTwips = 300;
    QStringList keys;
    QStringList serverKeys;
    const SettingsBatch batch = settingsBatch(v);
    for (const SettingChange &c : batch.changes()) {
        // The server account comes last, in its own section.
        if (c.section == QLatin1String(section::Server)) {
            serverKeys << c.key;
            continue;
        }
        // A Browser key arriving after a Server key fails here; that is how "the server account
        // comes last" is checked.
        QVERIFY(serverKeys.isEmpty());
        QCOMPARE(c.section, QString::fromLatin1(section::Browser));
        keys << c.key;
    }
    QCOMPARE(serverKeys, (QStringList{"Adresse", "Benutzer", "Adressbuch", "Kalender"}));
    const QStringList order = {"Left",
                               "top",
                               "ShowLLT",
                               "Standardsammlung",
                               "Basisvorschau",
                               "Sound",
                               "versaeumte pruefen",
                               "StartQAV",
                               "NoBild",
                               "Leerlauftest",
                               "LeerlauftestSA",
                               "Datumkontrolle",
                               "MultiLLTest",
                               "MaxSam",
                               "Rem",
                               "Wochentag",
                               "Sternzeichen",
                               "Vergangenes",
                               "Datumformat",
                               "Datumformatierung",
                               "Sound0",
                               "Sound1",
                               "Sound2",
                               "Treffermeldung"};
    QCOMPARE(keys, order);

    // The twips set above are written unchanged, and every default from an empty store appears in
    // the file as its text.
    QVERIFY(SaveSettings(v));
    const QList<std::pair<const char *, const char *>> expected = {{"Left", "150"},
                                                                   {"top", "300"},
                                                                   {"ShowLLT", "1"},
                                                                   {"Standardsammlung", "Jahrestage.qav"},
                                                                   {"Basisvorschau", "7"},
                                                                   {"Sound", "1"},
                                                                   {"versaeumte pruefen", "1"},
                                                                   {"StartQAV", "0"},
                                                                   {"NoBild", "1"},
                                                                   {"Leerlauftest", "1"},
                                                                   {"LeerlauftestSA", "1"},
                                                                   {"Datumkontrolle", "1"},
                                                                   {"MultiLLTest", "0"},
                                                                   {"MaxSam", "3"},
                                                                   {"Rem", "1"},
                                                                   {"Wochentag", "1"},
                                                                   {"Sternzeichen", "1"},
                                                                   {"Vergangenes", "1"},
                                                                   {"Datumformat", "3"},
                                                                   {"Datumformatierung", "d. mmm. yyyy"},
                                                                   {"Sound0", ""},
                                                                   {"Sound1", ""},
                                                                   {"Sound2", ""},
                                                                   {"Treffermeldung", "0"}};
    for (const auto &[key, value] : expected)
        QCOMPARE(browser(key), QString::fromUtf8(value));
    // Read back under the spellings the readers use.
    QCOMPARE(browser("sound"), QStringLiteral("1"));
    // Written as "Sound" and "StartQAV", these keys are found again under "sound" and "Startqav",
    // so lookup in the store does not depend on their case here.
    QCOMPARE(browser("Startqav"), QStringLiteral("0"));
}

// The presets show whether the load overwrote a field: "ja" is unusable, so sound keeps its preset
// Unchecked; "5" and "2" do replace remark and controllerStatus. Each value is judged alone, so
// one unusable value does not stop the rest.
void TestCentreLogic::unusableValuesAreSkippedOneByOne()
{
    CentreSettings v;
    v.sound = Unchecked;
    v.remark = Unchecked;
    v.controllerStatus = Unchecked;
    setBrowser("Sound", "ja");         // off, as every reader of it takes it
    setBrowser("Rem", "5");            // on, as the output takes it
    setBrowser("Wochentag", "0");      // taken
    setBrowser("ShowLLT", "2");        // taken: greyed
    setBrowser("Basisvorschau", "xy"); // a text field takes any text
    setBrowser("MaxSam", "100");
    LoadSettings(v);
    QCOMPARE(v.sound, int(Unchecked));
    QCOMPARE(v.remark, int(Checked));
    QCOMPARE(v.weekday, int(Unchecked));
    QCOMPARE(v.controllerStatus, int(Greyed));
    QCOMPARE(v.previewDays, QStringLiteral("xy"));
    QCOMPARE(v.maxCollections, QStringLiteral("100"));
    // At save the preview text runs through the storing rule ("xy" gives 0), while MaxSam is
    // written as loaded, even at 100 and above the 25 that leaving the field would allow.
    QVERIFY(SaveSettings(v));
    QCOMPARE(browser("Basisvorschau"), QStringLiteral("0"));
    QCOMPARE(browser("MaxSam"), QStringLiteral("100"));
    QCOMPARE(browser("ShowLLT"), QStringLiteral("2"));
    // Unchanged boxes keep the texts they were loaded from.
    QCOMPARE(browser("Sound"), QStringLiteral("ja"));
    QCOMPARE(browser("Rem"), QStringLiteral("5"));
}

// The output window state is read under "Startqav". "abc" becomes "0" and "2abc" becomes "2",
// while "7" and "1.5" come back as stored.
void TestCentreLogic::windowStateKeptWhenNoOptionMatches_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("state");
    QTest::newRow("7 kept") << "7"
                            << "7";
    QTest::newRow("text kept") << "abc"
                               << "0"; // its numeric value is 0: "als Fenster"
    QTest::newRow("2 with letters") << "2abc"
                                    << "2";
    QTest::newRow("3") << "3"
                       << "3";
    QTest::newRow("1.5 kept") << "1.5"
                              << "1.5";
}

void TestCentreLogic::windowStateKeptWhenNoOptionMatches()
{
    QFETCH(QString, stored);
    QFETCH(QString, state);
    setBrowser("Startqav", stored);
    CentreSettings v;
    LoadSettings(v);
    QCOMPARE(v.outputWindowState, state);
    QVERIFY(SaveSettings(v));
    // The save writes the same text back under "StartQAV".
    QCOMPARE(browser("StartQAV"), state);
}

// An index of 60 lies outside the list, so the format chosen before the load stays. Loading still
// goes on: NoBild and Sound2, read after it, are taken.
void TestCentreLogic::dateFormatIndexOutsideTheList()
{
    setBrowser("Datumformat", "60");
    setBrowser("NoBild", "0"); // a later step
    setBrowser("Sound2", "/x/ende.wav");
    CentreSettings v;
    v.dateFormat = QStringLiteral("dd.mm.yy");
    LoadSettings(v);
    QCOMPARE(v.dateFormat, QStringLiteral("dd.mm.yy")); // the previous selection stays
    QCOMPARE(v.symbolsHidden, int(Unchecked));
    QCOMPARE(v.soundFiles[2], QStringLiteral("/x/ende.wav"));
}

// An own format is saved as index -1 with its text in "Datumformatierung"; the next load takes
// that text back, and the save after it writes both keys unchanged.
void TestCentreLogic::typedDateFormatSurvivesLoadAndSave()
{
    // A format the user typed is stored with the index -1; loading it again must not leave an
    // empty combo box, whose next save would take every date out of the output.
    CentreSettings typed;
    LoadSettings(typed);
    typed.dateFormat = QStringLiteral("yyyy-mm-dd");
    QVERIFY(SaveSettings(typed));
    QCOMPARE(browser("Datumformat"), QStringLiteral("-1"));

    CentreSettings fresh;
    fresh.dateFormat.clear(); // the combo box before the first load
    LoadSettings(fresh);
    QCOMPARE(fresh.dateFormat, QStringLiteral("yyyy-mm-dd"));
    QVERIFY(SaveSettings(fresh));
    QCOMPARE(browser("Datumformatierung"), QStringLiteral("yyyy-mm-dd"));
    QCOMPARE(browser("Datumformat"), QStringLiteral("-1"));
}

// When the combo box is empty or only blanks at the save, both date keys keep what the store held.
// A null QString in a row means the key was never written, and the save must not create it; "" is
// an empty but not null text, so it is told apart.
void TestCentreLogic::emptyDateFormatKeepsTheStored_data()
{
    QTest::addColumn<QString>("index");  // stored; null: never written
    QTest::addColumn<QString>("format"); // stored; null: never written
    QTest::addColumn<QString>("box");    // the combo box's text at the save
    QTest::newRow("list entry, emptied") << "23"
                                         << "dd.mm.yyyy"
                                         << "";
    QTest::newRow("own format, emptied") << "-1"
                                         << "yyyy-mm-dd"
                                         << "";
    QTest::newRow("own format, blanks") << "-1"
                                        << "yyyy-mm-dd"
                                        << "   ";
    QTest::newRow("never written, emptied") << QString() << QString() << "";
}

void TestCentreLogic::emptyDateFormatKeepsTheStored()
{
    QFETCH(QString, index);
    QFETCH(QString, format);
    QFETCH(QString, box);
    if (!index.isNull())
        setBrowser("Datumformat", index);
    if (!format.isNull())
        setBrowser("Datumformatierung", format);
    CentreSettings v;
    LoadSettings(v);
    v.dateFormat = box;
    QVERIFY(SaveSettings(v));
    QCOMPARE(browser("Datumformat", QStringLiteral("<none>")), index.isNull() ? QStringLiteral("<none>") : index);
    QCOMPARE(browser("Datumformatierung", QStringLiteral("<none>")),
             format.isNull() ? QStringLiteral("<none>") : format);
    // The other keys are written all the same.
    QCOMPARE(browser("Vergangenes"), QStringLiteral("1"));
    QCOMPARE(browser("Sound2"), QString());
}

// The file's bytes are taken before and after; a save that fails must neither shorten nor replace
// them.
void TestCentreLogic::failedSaveLeavesTheStore()
{
    setBrowser("MaxSam", "4");
    const QString path = SettingsStore::instance().filePath();
    auto content = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = content();
    // A full disk: the new file cannot be written whole.
    const int saved = runInChild([] {
        ::signal(SIGXFSZ, SIG_IGN);
        // 200 bytes as both the soft and hard limit on any file this process writes. With SIGXFSZ
        // ignored, a write past the limit fails with an error and does not end the process, so
        // SaveSettings can report the failure.
        struct rlimit limit {
            200, 200
        };
        ::setrlimit(RLIMIT_FSIZE, &limit);
        CentreSettings v;
        v.maxCollections = QStringLiteral("9");
        return SaveSettings(v) ? 1 : 0;
    });
    // 0 means SaveSettings returned false.
    QCOMPARE(saved, 0);
    QCOMPARE(content(), before);
}

// Typing and then deleting leaves the slot with a chosen, empty file and its test enabled. Testing
// it then plays nothing and shows no box, whereas a slot loaded empty has neither flag set.
void TestCentreLogic::slotTypingThenDeleting()
{
    Recorder display;
    SoundSlots slots(display);
    QStringList played;
    slots.setPlayer([&](const QString &f) { played << f; });
    slots.load(1, QString());
    QVERIFY(!slots.slot(1).fileChosen);
    QVERIFY(!slots.slot(1).testEnabled);
    slots.edited(1, QStringLiteral("a"));
    slots.edited(1, QString());
    QVERIFY(slots.slot(1).fileChosen);
    QVERIFY(slots.slot(1).testEnabled);
    QCOMPARE(slots.slot(1).file, QString());
    ScopedDialogs dialogs;
    slots.test(1);
    QVERIFY(played.isEmpty());
    QVERIFY(dialogs->records().isEmpty());
}

void TestCentreLogic::slotNoSoundEmptiesOnlyTheField()
{
    setBrowser("Sound0", "/x/start.wav");
    Recorder display;
    SoundSlots slots(display);
    slots.load(0, QStringLiteral("/x/start.wav"));
    QVERIFY(slots.slot(0).fileChosen && slots.slot(0).testEnabled);
    // "No sound" empties the field and turns off both flags at once, but the stored key changes
    // only with the next save.
    slots.chooseNone(0);
    QCOMPARE(slots.slot(0).file, QString());
    QVERIFY(!slots.slot(0).fileChosen);
    QVERIFY(!slots.slot(0).testEnabled);
    // The key follows only with the next save.
    QCOMPARE(browser("Sound0"), QStringLiteral("/x/start.wav"));
    // Choosing "file" again with an empty field shows the hint in the info line and keeps the test
    // off until a name is there.
    slots.chooseFile(0);
    QVERIFY(display.events.contains(QStringLiteral("info:Sounddatei für Klang auswählen")));
    QVERIFY(!slots.slot(0).testEnabled);
}

// Browsing is the one slot action that writes its own key at once (Sound1 here), while the typed
// text in slot 0 and the key of slot 2 wait for the next save.
void TestCentreLogic::slotBrowseWritesItsKeyAtOnce()
{
    setBrowser("Sound0", "/alt/0.wav");
    setBrowser("Sound2", "/alt/2.wav");
    Recorder display;
    SoundSlots slots(display);
    slots.load(0, QStringLiteral("/alt/0.wav"));
    slots.edited(0, QStringLiteral("/typed/0.wav")); // not saved yet
    ScopedDialogs dialogs;
    QStringList whileOpen;
    // The display events are captured when the dialog appears, so whileOpen shows what the user
    // sees while choosing: "busy", then a status text that begins with a blank.
    dialogs->onShow = [&](const DialogRecord &) { whileOpen = display.events; };
    dialogs->answerText(QStringLiteral("/neu/treffer.wav"));
    QVERIFY(slots.browse(1));
    QCOMPARE(dialogs->records().size(), 1);
    QCOMPARE(dialogs->records().first().title,
             QStringLiteral("Klangdatei für: Start der Ausgabe, da Leerlauftest Treffer meldet "));
    QCOMPARE(whileOpen.mid(whileOpen.size() - 2),
             QStringList({"busy", "status: Auswahl der Klangdatei für Start der Ausgabe, da Leerlauftest Treffer "
                                  "meldet "}));
    QCOMPARE(display.events.mid(display.events.size() - 2), QStringList({"ready", "status:Bereit."}));
    QCOMPARE(slots.slot(1).file, QStringLiteral("/neu/treffer.wav"));
    QVERIFY(slots.slot(1).fileChosen && slots.slot(1).testEnabled);
    QCOMPARE(browser("Sound1"), QStringLiteral("/neu/treffer.wav"));
    // The other slots and keys wait for the next save.
    QCOMPARE(browser("Sound0"), QStringLiteral("/alt/0.wav"));
    QCOMPARE(browser("Sound2"), QStringLiteral("/alt/2.wav"));
    // One dialog for all slots: it starts with the name chosen last.
    const FileDialogOptions o = slots.browseOptions(2);
    QCOMPARE(o.fileName, QStringLiteral("/neu/treffer.wav"));
    QCOMPARE(o.filters.size(), 2);
    QCOMPARE(o.filters[0].description, QStringLiteral("Wave-Dateien (*.wav)"));
    QCOMPARE(o.filters[0].patterns, QStringLiteral("*.wav"));
    QCOMPARE(o.filters[1].description, QStringLiteral("Alle Dateien (*.*)"));
    QCOMPARE(o.filters[1].patterns, QStringLiteral("*")); // "*.*" hides names without a dot
    QCOMPARE(o.filterIndex, 0);
    QVERIFY(o.fileMustExist && o.pathMustExist);
}

// A cancelled browse returns false, keeps the slot's file, writes no key (the store never gets
// "Sound2") and still returns the display to "ready" and "Bereit.".
void TestCentreLogic::slotBrowseCancelled()
{
    Recorder display;
    SoundSlots slots(display);
    slots.load(2, QStringLiteral("/alt/2.wav"));
    ScopedDialogs dialogs;
    dialogs->answerCancel();
    QVERIFY(!slots.browse(2));
    QCOMPARE(slots.slot(2).file, QStringLiteral("/alt/2.wav"));
    QCOMPARE(browser("Sound2"), QStringLiteral("<none>"));
    QCOMPARE(display.events.mid(display.events.size() - 2), QStringList({"ready", "status:Bereit."}));
}

// Testing a missing file shows one critical box and still passes the path to the player. A present
// file shows no further box, and a folder in slot 2 counts as not found and adds the second box.
void TestCentreLogic::slotTestOnMissingFile()
{
    Recorder display;
    SoundSlots slots(display);
    QStringList played;
    slots.setPlayer([&](const QString &f) { played << f; });
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("fehlt.wav"));
    const QString present = dir.filePath(QStringLiteral("da.wav"));
    QVERIFY(writeFile(present, silentWave(50)));
    slots.load(0, missing);
    slots.load(1, present);
    ScopedDialogs dialogs;
    slots.test(0);
    QCOMPARE(dialogs->messages().size(), 1);
    const DialogRecord box = dialogs->messages().first();
    QCOMPARE(box.title, QStringLiteral("QAV20-Zentrale: Soundwiedergabe nicht möglich"));
    QCOMPARE(box.text, QStringLiteral("Die Datei wurde nicht gefunden.\n"
                                      "Wenn Sie diesen Eintrag nicht verändern, wird dieser Fehler ignoriert.\n"
                                      "Sie sollten den Fehler beheben indem Sie eine neue Datei wählen."));
    QCOMPARE(box.icon, MsgIcon::Critical);
    QCOMPARE(box.buttons, MsgButtons::Ok);
    QCOMPARE(played, QStringList{missing});
    slots.test(1);
    QCOMPARE(dialogs->messages().size(), 1);
    QCOMPARE(played, QStringList({missing, present}));
    // A folder is no sound file.
    slots.edited(2, dir.path());
    slots.test(2);
    QCOMPARE(dialogs->messages().size(), 2);
}

// With "Sound" stored as 0, a test press still plays: the test button does not depend on the sound
// switch.
void TestCentreLogic::slotTestIgnoresTheSoundSwitch()
{
    setBrowser("Sound", "0");
    Recorder display;
    SoundSlots slots(display);
    QStringList played;
    slots.setPlayer([&](const QString &f) { played << f; });
    QTemporaryDir dir;
    const QString wave = dir.filePath(QStringLiteral("da.wav"));
    QVERIFY(writeFile(wave, silentWave(50)));
    slots.load(2, wave);
    slots.test(2);
    QCOMPARE(played, QStringList{wave});
}

// The dialog's default name "Jahrestage.QAV" differs in case from the settings default
// "Jahrestage.qav". Cancel returns no value and leaves the default; an accepted name becomes the
// next dialog's start name, and none is stored.
void TestCentreLogic::standardCollectionDialog()
{
    Recorder display;
    CentreCommands commands(display, binDir());
    FileDialogOptions o = commands.standardCollectionOptions();
    QCOMPARE(o.title, QStringLiteral("Standardsammlung wählen"));
    QCOMPARE(o.fileName, QStringLiteral("Jahrestage.QAV"));
    QVERIFY(o.folder.isEmpty());
    QCOMPARE(o.filters.size(), 2);
    QCOMPARE(o.filters[0].description, QStringLiteral("QAV-Vorlagen"));
    QCOMPARE(o.filters[0].patterns, QStringLiteral("*.QAV"));
    QCOMPARE(o.filters[1].description, QStringLiteral("Alle Dateien"));
    QCOMPARE(o.filters[1].patterns, QStringLiteral("*"));
    QVERIFY(o.fileMustExist && o.pathMustExist);

    ScopedDialogs dialogs;
    QStringList whileOpen;
    dialogs->onShow = [&](const DialogRecord &) { whileOpen = display.events; };
    dialogs->answerCancel();
    QVERIFY(!commands.chooseStandardCollection());
    QCOMPARE(whileOpen, QStringList({"busy", "status: Auswahl der Standardsammlung"}));
    // The first two events are the ones seen while the dialog was open; after it the display
    // returns to "ready" and "Bereit.".
    QCOMPARE(display.events.mid(2), QStringList({"ready", "status:Bereit."}));
    QCOMPARE(commands.standardCollectionOptions().fileName, QStringLiteral("Jahrestage.QAV"));

    dialogs->answerText(QStringLiteral("/home/x/Familie.qav"));
    QCOMPARE(commands.chooseStandardCollection().value_or(QString()), QStringLiteral("/home/x/Familie.qav"));
    QCOMPARE(commands.standardCollectionOptions().fileName, QStringLiteral("/home/x/Familie.qav"));
    // Nothing is stored until the next save.
    QCOMPARE(browser("Standardsammlung"), QStringLiteral("<none>"));
}

void TestCentreLogic::launchButtons_data()
{
    QTest::addColumn<bool>("output"); // else the collector
    QTest::addColumn<bool>("present");
    QTest::newRow("Ausgabe present") << true << true;
    QTest::newRow("Ausgabe absent") << true << false;
    QTest::newRow("Sammlung present") << false << true;
    QTest::newRow("Sammlung absent") << false << false;
}

// The other program is always installed, so a start of the wrong one would show up in the log. The
// test process's own working folder must stay as it was, while the started program runs in the
// install folder with no arguments.
void TestCentreLogic::launchButtons()
{
    QFETCH(bool, output);
    QFETCH(bool, present);
    const Program program = output ? Program::Output : Program::Collector;
    InstallDir install;
    if (present)
        install.addStandIn(program);
    // The other one is there in any case: the button starts only its own.
    install.addStandIn(output ? Program::Collector : Program::Output);
    QFile::remove(install.standInLog());
    Recorder display;
    CentreCommands commands(display, install.path());
    ScopedDialogs dialogs;
    const QString cwd = QDir::currentPath();
    output ? commands.startOutput() : commands.startCollector();
    QCOMPARE(QDir::currentPath(), cwd);
    QCOMPARE(display.events.first(), QStringLiteral("busy"));
    QCOMPARE(display.events.last(), QStringLiteral("ready"));
    if (present) {
        QVERIFY(dialogs->records().isEmpty());
        QVERIFY(display.events.contains(output ? QStringLiteral("info: starte Ausgabe.. Moment ..")
                                               : QStringLiteral("info: starte Sammler.. Moment ..")));
        QVERIFY(install.waitForStarts(1));
        // Waiting 200 ms after the first start gives a second start time to reach the log, so the
        // count of exactly 1 means something.
        QTest::qWait(200); // a second start would have been logged by now
        const QList<QJsonObject> starts = install.standInStarts();
        QCOMPARE(starts.size(), 1);
        QCOMPARE(starts.first().value(QLatin1String("program")).toString(), programFileName(program));
        QCOMPARE(starts.first().value(QLatin1String("args")).toArray().size(), 0);
        QCOMPARE(QDir(starts.first().value(QLatin1String("cwd")).toString()).canonicalPath(),
                 QDir(install.path()).canonicalPath());
        return;
    }
    QTest::qWait(200);
    QVERIFY(install.standInStarts().isEmpty());
    QCOMPARE(dialogs->messages().size(), 1);
    const DialogRecord box = dialogs->messages().first();
    QCOMPARE(box.icon, MsgIcon::Critical);
    QCOMPARE(box.buttons, MsgButtons::Ok);
    if (output) {
        QCOMPARE(box.title, QStringLiteral("QAV 2.0 -Programm zur Ausgabe nicht vorhanden"));
        QCOMPARE(box.text, QStringLiteral("Programm zur Ausgabe nicht gefunden.\n"
                                          "Diese Anwendung muß sich ebenfalls im Installationspfad befinden.\n\n"
                                          "Installieren Sie bei Bedarf das Programm neu."));
    } else {
        QCOMPARE(box.title, QStringLiteral("QAV 2.0 - Sammler-Programm nicht vorhanden"));
        QCOMPARE(box.text, QStringLiteral("Programm #QAV20- Sammler# nicht gefunden.\n"
                                          "Diese Anwendung muß sich ebenfalls im Installationspfad befinden.\n\n"
                                          "Installieren Sie bei Bedarf das Programm neu."));
    }
}

// Without QAV20tui.txt the opener is never called and a box explains it. With the file there, the
// opener gets its file URL and no box appears. An opener that returns false produces a second box,
// "nicht geöffnet".
void TestCentreLogic::tipsFile()
{
    QTemporaryDir install;
    Recorder display;
    CentreCommands commands(display, install.path());
    QList<QUrl> opened;
    commands.setUrlOpener([&](const QUrl &url) {
        opened << url;
        return true;
    });
    ScopedDialogs dialogs;
    commands.openTips();
    QVERIFY(opened.isEmpty());
    QCOMPARE(dialogs->messages().size(), 1);
    QCOMPARE(dialogs->messages().first().title, QStringLiteral("QAV 2.0 - Tips&Infos-Datei nicht vorhanden"));
    QCOMPARE(dialogs->messages().first().text,
             QStringLiteral("Datei: QAV20tui.txt existiert nicht.\n\nInstallieren Sie bei Bedarf die Datei neu."));
    QCOMPARE(display.events.first(), QStringLiteral("busy"));
    QCOMPARE(display.events.at(1), QStringLiteral("status:Infos und Tips gefordert."));
    QCOMPARE(display.events.mid(display.events.size() - 2), QStringList({"ready", "status:Bereit."}));

    const QString tips = QDir(install.path()).filePath(QStringLiteral("QAV20tui.txt"));
    QVERIFY(writeFile(tips, "Tips\r\n"));
    display.events.clear();
    commands.openTips();
    QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(tips)});
    QCOMPARE(dialogs->messages().size(), 1);
    QCOMPARE(display.events.mid(display.events.size() - 2), QStringList({"ready", "status:Bereit."}));

    // No editor for text files: said, not swallowed.
    commands.setUrlOpener([](const QUrl &) { return false; });
    commands.openTips();
    QCOMPARE(dialogs->messages().size(), 2);
    QCOMPARE(dialogs->messages().last().title, QStringLiteral("QAV 2.0 - Tips&Infos-Datei nicht geöffnet"));
}

QTEST_MAIN(TestCentreLogic)
#include "test_centre_logic.moc"
