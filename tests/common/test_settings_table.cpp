// The key table with each reader's default, the typed readers, batch writes and the lock
// file behind every write.
#include "core/lockfile.h"
#include "core/settings.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QThread>

#include <csignal>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qav;
using namespace std::chrono_literals;

// Registers HitReport with Qt's meta-type system so that QTest::addColumn<HitReport> and QFETCH
// can carry it in data rows.
Q_DECLARE_METATYPE(qav::HitReport)

class SettingsTableTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test function and every data row, so each case starts from an empty store;
    // the defaults checked below hold only while nothing is written.
    void init() { test::clearSettings(); }

    // How the controller takes the way to report a hit; the window while never written.
    void hitReport_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<HitReport>("report");
        // Only the whole numbers 0, 1 and 2 map to a report, and blanks around them are ignored;
        // 3, -1, 1.5, empty text and words all fall back to Window.
        QTest::newRow("0") << "0" << HitReport::Window;
        QTest::newRow("1") << "1" << HitReport::Notification;
        QTest::newRow("2") << "2" << HitReport::Both;
        QTest::newRow("2 with blanks") << " 2 " << HitReport::Both;
        QTest::newRow("3") << "3" << HitReport::Window;
        QTest::newRow("-1") << "-1" << HitReport::Window;
        QTest::newRow("1.5") << "1.5" << HitReport::Window;
        QTest::newRow("empty") << "" << HitReport::Window;
        QTest::newRow("no number") << "ja" << HitReport::Window;
    }
    void hitReport()
    {
        QFETCH(QString, text);
        QFETCH(HitReport, report);
        QCOMPARE(hitReportOf(text), report);
        // Unwritten, the controller's entry reads through its own fallback, and that fallback maps
        // to Window.
        QCOMPARE(hitReportOf(readText(setting::controller::Treffermeldung)), HitReport::Window);
        // The centre's and the controller's entries for this key share one fallback text, so both
        // readers agree even before any write.
        QCOMPARE(QString::fromLatin1(setting::centre::Treffermeldung.fallback),
                 QString::fromLatin1(setting::controller::Treffermeldung.fallback));
        // Written through the centre's entry and read back through the controller's, so both
        // entries must address the same stored key; for example " 2 " written here makes the
        // controller read Both.
        QVERIFY(writeText(setting::centre::Treffermeldung, text));
        QCOMPARE(hitReportOf(readText(setting::controller::Treffermeldung)), report);
    }

    // How each reader takes a switch's text.
    void switchTests_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isOne");
        QTest::addColumn<bool>("isTrue");
        QTest::addColumn<bool>("isFalse");
        QTest::addColumn<bool>("isZero");
        // The four tests disagree: IsOne takes only an exact "1", and IsZero also takes "0,0",
        // which IsFalse does not. A number other than zero, such as 2 or -1, counts as true. Empty
        // text and words are none of the four.
        QTest::newRow("1") << "1" << true << true << false << false;
        QTest::newRow("0") << "0" << false << false << true << true;
        QTest::newRow("empty") << "" << false << false << false << false;
        QTest::newRow("true") << "true" << false << true << false << false;
        QTest::newRow("TRUE with blanks") << " TRUE " << false << true << false << false;
        QTest::newRow("false") << "False" << false << false << true << false;
        QTest::newRow("0 with blanks") << " 0 " << false << false << true << true;
        QTest::newRow("1 with a blank") << " 1" << false << true << false << false;
        QTest::newRow("0.0") << "0.0" << false << false << true << true;
        QTest::newRow("0,0 (decimal comma)") << "0,0" << false << false << false << true;
        QTest::newRow("2") << "2" << false << true << false << false;
        QTest::newRow("-1") << "-1" << false << true << false << false;
        QTest::newRow("no number") << "ja" << false << false << false << false;
    }
    void switchTests()
    {
        QFETCH(QString, text);
        QFETCH(bool, isOne);
        QFETCH(bool, isTrue);
        QFETCH(bool, isFalse);
        QFETCH(bool, isZero);
        // Each row is checked against all four tests, so one text pins every reader's view of a
        // switch.
        QCOMPARE(switchIs(text, SwitchTest::IsOne), isOne);
        QCOMPARE(switchIs(text, SwitchTest::IsTrue), isTrue);
        QCOMPARE(switchIs(text, SwitchTest::IsFalse), isFalse);
        QCOMPARE(switchIs(text, SwitchTest::IsZero), isZero);
    }

    // With an empty store every reader gets its own default: the controller skips the
    // idle test that the control centre shows as on.
    void eachReaderHasItsDefault()
    {
        // One stored key read through different entries gives different defaults: the centre sees
        // on, the controller off, and the output with IsTrue sees on.
        QVERIFY(readSwitch(setting::centre::Leerlauftest));
        QVERIFY(!readSwitch(setting::controller::Leerlauftest));
        QVERIFY(readSwitch(setting::output::Leerlauftest, SwitchTest::IsTrue));
        QVERIFY(!readSwitch(setting::output::SoundAtLoad));
        QVERIFY(readSwitch(setting::output::Sound));
        // The controller's Standardsammlung falls back to a file name, while the collector's falls
        // back to an empty string.
        QCOMPARE(readText(setting::controller::Standardsammlung), QString("Jahrestage.qav"));
        QCOMPARE(readText(setting::collector::Standardsammlung), QString());
        // isStored reports whether the key is present in the store, so the defaults above read
        // true or false without it being stored.
        QVERIFY(!isStored(setting::controller::Leerlauftest));
        // Once written, all readers agree.
        QVERIFY(writeText(setting::centre::Leerlauftest, "0"));
        // A write through the centre's entry makes the controller's entry report the key as
        // stored, because both name the same key.
        QVERIFY(isStored(setting::controller::Leerlauftest));
        QVERIFY(!readSwitch(setting::centre::Leerlauftest));
        QVERIFY(!readSwitch(setting::output::Leerlauftest, SwitchTest::IsTrue));
    }

    void numbersAndDates()
    {
        // 8100 is Breite's default while the key is unwritten.
        QCOMPARE(readNumber(setting::output::Breite), 8100.0);
        // The blanks around the number are trimmed before parsing.
        QVERIFY(writeText(setting::output::Breite, " 9000.5 "));
        QCOMPARE(readNumber(setting::output::Breite), 9000.5);
        QVERIFY(writeText(setting::output::Breite, "breit"));
        QCOMPARE(readNumber(setting::output::Breite), 8100.0); // no number: the default

        // Unwritten, StartQAV reads as 0 rather than as no value.
        QCOMPARE(readWholeNumber(setting::output::StartQAV), std::optional<int>(0));
        QVERIFY(writeText(setting::output::StartQAV, " 2 "));
        QCOMPARE(readWholeNumber(setting::output::StartQAV), std::optional<int>(2));
        QVERIFY(writeText(setting::output::StartQAV, "2.0"));
        // "2.0" is no whole number, so the reader returns no value instead of falling back to 0,
        // unlike readNumber above.
        QCOMPARE(readWholeNumber(setting::output::StartQAV), std::nullopt);

        const QDate today(2026, 3, 5);
        // With nothing stored, the date passed in is returned, so it serves as the default.
        QCOMPARE(readDate(setting::tray::Lastcall, today), today);
        QVERIFY(writeDate(setting::output::Lastcall, QDate(2026, 1, 31)));
        // writeDate stores the date as day.month.year text with two-digit day and month.
        QCOMPARE(readText(setting::tray::Lastcall), QString("31.01.2026"));
        QCOMPARE(readDate(setting::tray::Lastcall, today), QDate(2026, 1, 31));
        QVERIFY(writeText(setting::output::Lastcall, "2026-02-01"));
        // The ISO form is read as well, here through the controller's entry of the same key.
        QCOMPARE(readDate(setting::controller::Lastcall, today), QDate(2026, 2, 1));
        QVERIFY(writeText(setting::output::Lastcall, "gestern"));
        // Text that is no date gives an invalid date, not the default passed in.
        QVERIFY(!readDate(setting::controller::Lastcall, today).isValid());
    }

    // A batch writes all its values at once; a later value of a key (in any spelling) wins.
    void batchWritesAllValues()
    {
        QVERIFY(WriteSetting(section::Ausgabe, "fontname", "Arial"));
        SettingsBatch batch;
        batch.setNumber(setting::output::Left, 150)
            .setNumber(setting::output::Top, -30)
            .set(setting::output::FontName, "Courier New")
            .setSwitch(setting::output::FontFett, true)
            .setDate(setting::output::Lastcall, QDate(2026, 12, 13))
            .set(section::Sammler, "LEFT", "1")
            .set(section::Sammler, "Left", "2");
        // changes() still lists all seven values, including both spellings of the Sammler Left
        // key; they collapse only when written.
        QCOMPARE(batch.changes().size(), 7);
        QVERIFY(batch.commit());
        QCOMPARE(ReadSetting(section::Ausgabe, key::Left, ""), QString("150"));
        QCOMPARE(ReadSetting(section::Ausgabe, key::Top, ""), QString("-30"));
        QCOMPARE(ReadSetting(section::Ausgabe, key::FontName, ""), QString("Courier New"));
        QCOMPARE(ReadSetting(section::Ausgabe, key::FontFett, ""), QString("1"));
        QCOMPARE(ReadSetting(section::Ausgabe, key::Lastcall, ""), QString("13.12.2026"));
        // "Left" comes after "LEFT" in the batch, so its value 2 wins.
        QCOMPARE(ReadSetting(section::Sammler, key::Left, ""), QString("2"));
        QFile f(SettingsStore::instance().filePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll().toLower();
        QCOMPARE(text.count("fontname="), 1);
        // The file is lowercased first, so "\nleft=" matches every spelling: one line in Ausgabe
        // and one in Sammler, not three.
        QCOMPARE(text.count("\nleft="), 2);
        // An empty batch still commits successfully.
        QVERIFY(SettingsBatch().commit()); // nothing to write
    }

    // All or nothing: a batch that cannot be written completely changes no value.
    void batchIsAllOrNothing()
    {
        QVERIFY(WriteSetting(section::Ausgabe, key::Left, "1"));
        QFile f(SettingsStore::instance().filePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        // The child runs the failing commit under a file-size limit, so only the child hits it,
        // and the parent can compare the file afterwards.
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            // A 1000-byte limit is well below the batch: 50 values of 50 characters each exceed
            // 2500 bytes before keys are counted.
            const rlimit limit{1000, 1000};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            SettingsBatch batch;
            batch.set(setting::output::Left, "2");
            for (int i = 0; i < 50; ++i)
                batch.set(section::Ausgabe, QStringLiteral("Wert%1").arg(i), QString(50, QLatin1Char('w')));
            ::_exit(batch.commit() ? 0 : 1);
        }
        QVERIFY(pid > 0);
        int status = 0;
        QCOMPARE(::waitpid(pid, &status, 0), pid);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 1);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Byte for byte the same, so even the Left value from the failed batch never reached the
        // file.
        QCOMPARE(f.readAll(), before);
    }

    // A lock taken over as stale is no longer held by its first owner, who then neither
    // writes nor removes the new owner's lock.
    void staleLockIsTakenOver()
    {
        const QString path = QFileInfo(SettingsStore::instance().filePath()).absolutePath() + "/probe.lock";
        QDir().mkpath(QFileInfo(path).absolutePath());
        LockFile first(path);
        // A timeout of 0 ms makes a single attempt on a free lock.
        QVERIFY(first.lock(0ms));
        QVERIFY(first.isHeld());

        LockFile second(path);
        second.setStaleTime(10s);
        // The first lock is fresh and younger than 10 s, so after 20 ms of waiting the second
        // gives up.
        QVERIFY(!second.lock(20ms)); // busy, and not stale yet

        QThread::msleep(20);
        second.setStaleTime(5ms);
        // After the 20 ms sleep the lock is older than the new 5 ms stale time, so the second
        // takes it over.
        QVERIFY(second.lock(1000ms));
        QVERIFY(second.isHeld());
        QVERIFY(!first.isHeld());
        // The first owner's unlock must leave the second's lock file in place, as the next check
        // shows.
        first.unlock();
        QVERIFY(second.isHeld());
        QVERIFY(QFileInfo::exists(path));
        second.unlock();
        QVERIFY(!QFileInfo::exists(path));
        // No files matching probe.lock* are left behind, including hidden ones.
        QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList({"probe.lock*"}, QDir::Files | QDir::Hidden),
                 QStringList());
    }

    // The lock of a program that has ended is taken over at once.
    void lockOfAnEndedProgramIsTakenOver()
    {
        const QString path = QFileInfo(SettingsStore::instance().filePath()).absolutePath() + "/probe.lock";
        QDir().mkpath(QFileInfo(path).absolutePath());
        const pid_t pid = ::fork();
        if (pid == 0) {
            LockFile held(path);
            // The child takes the lock and exits without unlocking, leaving the lock file of a
            // process that has ended.
            const bool locked = held.lock(0ms);
            ::_exit(locked ? 0 : 1); // ends without unlocking
        }
        int status = 0;
        QCOMPARE(::waitpid(pid, &status, 0), pid);
        QCOMPARE(WEXITSTATUS(status), 0);
        QVERIFY(QFileInfo::exists(path));
        LockFile next(path);
        // A stale time of one hour rules out the lock's age as the reason, so the takeover rests
        // on its owner having ended.
        next.setStaleTime(1h);
        QVERIFY(next.lock(0ms));
    }
};

// Builds main() on QCoreApplication; nothing here needs a GUI.
QTEST_GUILESS_MAIN(SettingsTableTest)
#include "test_settings_table.moc"
