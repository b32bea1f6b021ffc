/*
 * Tests the settings store behind ReadSetting and WriteSetting: case-insensitive sections and
 * keys, values kept character for character, dates, and agreement with QSettings in IniFormat in
 * both directions. The settings tool runs as a second process with the test environment and reads
 * or writes the same file. So several tests check that one process sees another's writes,
 * including a write of the same length and an in-place edit that keeps the file's time stamp. The
 * ini::parse and ini::serialize pair is checked for a lossless round trip on odd input. init
 * clears the settings before every test function and data row, so each one starts from an empty
 * store.
 */
#include "core/inidialect.h"
#include "core/settings.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

using namespace qav;

namespace {
QString toolRead(const QString &section, const QString &key, const QString &fallback)
{
    // The tool prints the value and then a newline, which chopped(1) strips: output "7\n" gives
    // "7".
    const auto r = test::run(QStringLiteral(QAV_SETTINGS_TOOL), {"read", section, key, fallback}, test::environment());
    return QString::fromUtf8(r.out).chopped(1);
}

QString storePath()
{
    // The tests copy, overwrite and edit this file directly, next to the calls that go through the
    // store.
    return SettingsStore::instance().filePath();
}

// A file name of its own for every QSettings object: QSettings keeps what it read of a
// file and trusts its size and time stamp.
QString freshIniPath()
{
    // Both statics live for the whole run, so the names go q1.ini, q2.ini and so on, and are never
    // reused across tests or data rows.
    static QTemporaryDir dir;
    static int counter = 0;
    return dir.filePath(QStringLiteral("q%1.ini").arg(++counter));
}

// The values that need care in an INI file.
void addDialectRows()
{
    // Both QSettings comparisons share these rows; each key or value needs quoting, escaping or
    // encoding in an INI file.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("blank in the key") << "versaeumte pruefen"
                                      << "0";
    QTest::newRow("decimal comma") << "Header1"
                                   << "2461,606";
    QTest::newRow("quotes") << "Zitat"
                            << "er sagte \"ja\", dann \"nein\"";
    QTest::newRow("backslashes") << "Pfad"
                                 << "C:\\Daten\\QAV\\";
    QTest::newRow("blanks around") << "Rand"
                                   << "  innen  ";
    QTest::newRow("only blanks") << "Blank"
                                 << "   ";
    QTest::newRow("tab at the ends") << "Tab"
                                     << "\tx\t";
    // The value holds a character outside the Basic Multilingual Plane, so the QString carries it
    // as a surrogate pair.
    QTest::newRow("umlauts in key and value") << QString::fromUtf8("Größe") << QString::fromUtf8("Jährestäge ß € 😀");
    QTest::newRow("empty") << "Leer"
                           << "";
    QTest::newRow("semicolon and equals") << "Sonder"
                                          << "a;b=c ; d";
    QTest::newRow("leading at sign") << "At"
                                     << "@Invalid()";
    QTest::newRow("line breaks") << "Zeilen"
                                 << "eins\nzwei\r\ndrei";
    // The control character is followed by hex digits, so a hex escape for it must end in a way
    // that keeps "ab0" from being read as part of it.
    QTest::newRow("control character before a digit") << "Steuer" << QString("x") + QChar(1) + QString("ab0");
    QTest::newRow("percent and slash-free signs in the key") << "100% [x] #1"
                                                             << "voll";
}
} // namespace

class SettingsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every test relies on this: a key not written in the same test is missing, so reads give the
    // caller's default.
    void init() { test::clearSettings(); }

    void fileLiesInTheConfigFolder()
    {
        QCOMPARE(SettingsStore::instance().filePath(), qEnvironmentVariable("XDG_CONFIG_HOME") + "/QAV20/QAV20.ini");
    }

    void missingKeyGivesTheCallersDefault()
    {
        // Two defaults for the same missing key show that the default comes from the call and is
        // not stored by the first read.
        QCOMPARE(ReadSetting(section::Browser, key::Leerlauftest, "0"), QString("0"));
        QCOMPARE(ReadSetting(section::Browser, key::Leerlauftest, "1"), QString("1"));
    }

    void keysAndSectionsIgnoreCase()
    {
        QVERIFY(WriteSetting(section::Browser, key::Sound, "1"));
        QCOMPARE(ReadSetting("Browser", "sound", ""), QString("1"));
        QCOMPARE(ReadSetting("browser", "SOUND", ""), QString("1"));
        // A write under another spelling replaces the value, it does not add a second one.
        QVERIFY(WriteSetting("Browser", "Startqav", "2"));
        // This key constant is another spelling of the "Startqav" written just before, in a
        // section spelled in capitals.
        QVERIFY(WriteSetting("BROWSER", key::StartQAV, "3"));
        QCOMPARE(ReadSetting(section::Browser, "startqav", "0"), QString("3"));
        QFile f(SettingsStore::instance().filePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll().toLower();
        // The text is lowered before counting, so one "startqav=" shows that the write replaced
        // the earlier entry, and one "[browser]" shows that both section spellings went to the
        // same section.
        QCOMPARE(text.count("startqav="), 1);
        QCOMPARE(text.count("[browser]"), 1);
    }

    void emptyTextIsAValue()
    {
        // An empty value counts as present: the read gives the empty text, not the default, and
        // contains() is true.
        QVERIFY(WriteSetting(section::Browser, key::Sound0, ""));
        QCOMPARE(ReadSetting(section::Browser, key::Sound0, "default.wav"), QString());
        QVERIFY(SettingsStore::instance().contains(section::Browser, key::Sound0));
    }

    void valuesKeepEveryCharacter()
    {
        // The value has blanks at both ends, "=", a literal backslash-n, ";", "#", brackets and a
        // real line break, all of which an INI file treats specially.
        const QString value = QString::fromUtf8("  /Meine Daten/Jahrestage äöüß.qav = \\n;#[x]\nzwei  ");
        QVERIFY(WriteSetting(section::Browser, key::Standardsammlung, value));
        QCOMPARE(ReadSetting(section::Browser, key::Standardsammlung, ""), value);
        QVERIFY(WriteSetting(section::Browser, key::VersaeumtePruefen, "0"));
        // The key is read back under a spelling with a blank and capitals.
        QCOMPARE(ReadSetting(section::Browser, "Versaeumte Pruefen", "1"), QString("0"));
    }

    void sectionsAreSeparate()
    {
        QVERIFY(WriteSetting(section::Ausgabe, key::Left, "100"));
        QVERIFY(WriteSetting(section::Sammler, key::Left, "200"));
        QCOMPARE(ReadSetting(section::Ausgabe, key::Left, "0"), QString("100"));
        QCOMPARE(ReadSetting(section::Sammler, key::Left, "0"), QString("200"));
        // A third section that never got the key gives the default, so the two values written
        // above did not leak into it.
        QCOMPARE(ReadSetting(section::Browser, key::Left, "0"), QString("0"));
    }

    void datesAreStoredWithFourDigitYears()
    {
        // Dates are written as dd.MM.yyyy with leading zeros; the parser also takes the ISO form.
        QCOMPARE(settingDateText(QDate(2026, 3, 5)), QString("05.03.2026"));
        QCOMPARE(parseSettingDate("05.03.2026"), QDate(2026, 3, 5));
        QCOMPARE(parseSettingDate("2026-03-05"), QDate(2026, 3, 5));
        // 31 February and text that is no date both give an invalid QDate, not a nearby date.
        QVERIFY(!parseSettingDate("31.02.2026").isValid());
        QVERIFY(!parseSettingDate("gestern").isValid());
        // The date is read back by the other process, so what lies in the file parses, not just a
        // value kept in memory.
        QVERIFY(WriteSetting(section::Ausgabe, key::Lastcall, settingDateText(QDate(2026, 12, 13))));
        QCOMPARE(parseSettingDate(toolRead(section::Ausgabe, key::Lastcall, "")), QDate(2026, 12, 13));
    }

    void anotherProcessSeesTheNextWrite()
    {
        // The tool reads right after each write, with lower-case names; the second value "-3"
        // differs from "7" in length.
        QVERIFY(WriteSetting(section::Browser, key::Basisvorschau, "7"));
        QCOMPARE(toolRead("browser", "basisvorschau", "x"), QString("7"));
        QVERIFY(WriteSetting(section::Browser, key::Basisvorschau, "-3"));
        QCOMPARE(toolRead("Browser", "Basisvorschau", "x"), QString("-3"));
        // ... and this process sees what another one wrote.
        QCOMPARE(ReadSetting(section::Browser, key::MaxSam, "3"), QString("3"));
        test::run(QStringLiteral(QAV_SETTINGS_TOOL), {"write", "Browser", "MaxSam", "12"}, test::environment());
        QCOMPARE(ReadSetting(section::Browser, key::MaxSam, "3"), QString("12"));
    }

    // QSettings (IniFormat) reads what the store writes, with the same value.
    void qsettingsReadsTheStore_data() { addDialectRows(); }
    void qsettingsReadsTheStore()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        // Sound and the same key under Ausgabe sit around the tested entry, so a badly escaped
        // value that ran into another entry would show up.
        QVERIFY(WriteSetting(section::Browser, key::Sound, "1"));
        QVERIFY(WriteSetting(section::Browser, key, value));
        QVERIFY(WriteSetting(section::Ausgabe, key, QStringLiteral("anders")));
        // The store is copied to a fresh name so that QSettings reads it whole and does not answer
        // from what it holds for an earlier file.
        const QString copy = freshIniPath();
        QVERIFY(QFile::copy(storePath(), copy));
        QSettings qs(copy, QSettings::IniFormat);
        QCOMPARE(qs.status(), QSettings::NoError);
        // QSettings names a key in a group as "group/key".
        QCOMPARE(qs.value(QStringLiteral("Browser/") + key).toString(), value);
        QCOMPARE(qs.value(QStringLiteral("Browser/Sound")).toString(), QString("1"));
        QCOMPARE(qs.value(QStringLiteral("Ausgabe/") + key).toString(), QString("anders"));
    }

    // The store reads what QSettings writes, and keeps it when it writes another key.
    void storeReadsQSettings_data() { addDialectRows(); }
    void storeReadsQSettings()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        // QSettings writes to a fresh file; the inner block closes it after sync() before the file
        // is copied over the store.
        const QString written = freshIniPath();
        {
            QSettings qs(written, QSettings::IniFormat);
            qs.setValue(QStringLiteral("Browser/") + key, value);
            qs.setValue(QStringLiteral("Browser/Sound"), QStringLiteral("1"));
            qs.sync();
            QCOMPARE(qs.status(), QSettings::NoError);
        }
        // The settings folder may not exist after clearing, and QFile::copy does not create it.
        QDir().mkpath(QFileInfo(storePath()).absolutePath());
        QVERIFY(QFile::copy(written, storePath()));
        QCOMPARE(ReadSetting(section::Browser, key, "<none>"), value);
        // Writing another key rewrites the whole file, so the value and Sound must survive being
        // written back in the store's own form.
        QVERIFY(WriteSetting(section::Browser, key::MaxSam, "4"));
        QCOMPARE(ReadSetting(section::Browser, key, "<none>"), value);
        QCOMPARE(ReadSetting(section::Browser, "sound", "<none>"), QString("1"));
    }

    // Files edited by hand: blanks around "=", comments, other line ends, other code pages.
    void handEditedFile_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // Each row is raw file text, the key to read and the expected value.
        QTest::newRow("blanks around =") << QByteArray("[Browser]\nLeerlauftest = 1\n") << "Leerlauftest"
                                         << "1";
        QTest::newRow("tabs and blanks") << QByteArray("[Browser]\n  Leerlauftest\t=\t 1 \t\n") << "Leerlauftest"
                                         << "1";
        QTest::newRow("blank in the key as written")
            << QByteArray("[Browser]\nversaeumte pruefen = 0\n") << "versaeumte pruefen"
            << "0";
        QTest::newRow("escaped blank in the key")
            << QByteArray("[Browser]\nversaeumte%20pruefen=0\n") << "versaeumte pruefen"
            << "0";
        // 0xE4 alone is not valid UTF-8 and is read as Latin-1, giving ä.
        QTest::newRow("Latin-1 byte") << QByteArray("[Browser]\nStandardsammlung=/home/J\xe4hrestage.qav\n")
                                      << "Standardsammlung" << QString::fromUtf8("/home/Jährestage.qav");
        // A valid UTF-8 ä, a Latin-1 ä and a lone 0xC3 share one line; each is decoded on its own,
        // and the lone byte becomes Latin-1 Ã.
        QTest::newRow("UTF-8 and Latin-1 in one line") << QByteArray("[Browser]\nStandardsammlung=\xc3\xa4 \xe4 \xc3\n")
                                                       << "Standardsammlung" << QString::fromUtf8("ä ä Ã");
        // An unquoted ";" starts a comment, and the blank before it is trimmed from the value.
        QTest::newRow("comment after the value") << QByteArray("[Browser]\nRem=1 ; an\n") << "Rem"
                                                 << "1";
        QTest::newRow("comment lines") << QByteArray("; Qavimor\n[Browser]\n;Rem=0\nRem=1\n") << "Rem"
                                       << "1";
        QTest::newRow("quoted comma") << QByteArray("[Sammler]\nHeader1=\"2461,606\"\n") << "Header1"
                                      << "2461,606";
        // Without quotes the comma stays part of one text value and does not split it into a list.
        QTest::newRow("unquoted comma is text") << QByteArray("[Sammler]\nHeader1=2461,606\n") << "Header1"
                                                << "2461,606";
        QTest::newRow("CR LF") << QByteArray("[Browser]\r\nMaxSam=5\r\nRem=0\r\n") << "MaxSam"
                               << "5";
        QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbf[Browser]\nMaxSam=5\n") << "MaxSam"
                                         << "5";
        QTest::newRow("section in another spelling") << QByteArray("[ browser ]\nSOUND=0\n") << "sound"
                                                     << "0";
        // Two spellings of one key in one section: the later line gives the value.
        QTest::newRow("the later spelling wins") << QByteArray("[Browser]\nSound=1\nsound=0\n") << "Sound"
                                                 << "0";
        // MaxSam under [General] is a separate entry; the Browser read gives 2.
        QTest::newRow("general section is no Browser")
            << QByteArray("[General]\nMaxSam=1\n[Browser]\nMaxSam=2\n") << "MaxSam"
            << "2";
        // In the file this is a\\b\tc\x41\101: an escaped backslash, a tab, hex 41 and octal 101,
        // which gives a, backslash, b, tab, c, A, A.
        QTest::newRow("escapes") << QByteArray("[Browser]\nSound0=\"a\\\\b\\tc\\x41\\101\"\n") << "Sound0"
                                 << "a\\b\tcAA";
        QTest::newRow("key ending in a slash") << QByteArray("[Browser]\nSound/=1\n") << "Sound/"
                                               << "1";
        // The hex escape makes one lone high surrogate, which is kept as it is between a and z.
        QTest::newRow("half of a surrogate pair")
            << QByteArray("[Browser]\nSound0=a\\xD83Dz\n") << "Sound0" << (QString("a") + QChar(0xD83D) + QString("z"));
    }
    void handEditedFile()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QVERIFY(test::writeFile(storePath(), text));
        // Only rows whose text has a [Sammler] section are read from it; all others use Browser.
        const QString section = text.contains("[Sammler]") ? QStringLiteral("Sammler") : QStringLiteral("Browser");
        QCOMPARE(ReadSetting(section, key, "<none>"), value);
        // A write keeps it (and writes it so that it reads back the same).
        QVERIFY(WriteSetting(section::Ausgabe, key::Lastcall, "01.02.2026"));
        QCOMPARE(ReadSetting(section, key, "<none>"), value);
    }

    // Whatever the reader takes from a file is written back so that it reads the same, and
    // QSettings reads the written file alike.
    void everythingReadIsWrittenBackAlike_data()
    {
        QTest::addColumn<QByteArray>("text");
        // Each row is raw file text; the parsed entries are the expected result, so no values are
        // listed.
        QTest::newRow("key ending in a slash") << QByteArray("[S]\nk/=v\n");
        QTest::newRow("key of one slash") << QByteArray("[S]\n/=v\n");
        QTest::newRow("odd run of slashes") << QByteArray("[S]\nk///=v\nn=w\n");
        QTest::newRow("backslash before the equals sign") << QByteArray("[S]\nk\\ =v\n");
        QTest::newRow("slash in the middle") << QByteArray("[S]\na/b=v\na\\b\\c=w\n");
        QTest::newRow("escaped backslash") << QByteArray("[S]\nk%5C=v\n");
        QTest::newRow("escaped signs in the key") << QByteArray("[S]\na%3Db%22c%25=v\n%5Bk=w\n%3Bk=x\n");
        QTest::newRow("blanks and tab in the key") << QByteArray("[S]\n a\tb  c =v\n");
        QTest::newRow("Latin-1 byte in the key") << QByteArray("[S]\nk\xe4=v\n");
        QTest::newRow("surrogate in the key") << QByteArray("[S]\n%UD83D=v\n");
        QTest::newRow("section ending in a slash") << QByteArray("[a/]\nk=v\n");
        // The line before any section header has an empty section.
        QTest::newRow("general sections") << QByteArray("k=1\n[%General]\nk=2\n");
        QTest::newRow("lone high surrogate") << QByteArray("[S]\nv=\\xD83Dz\n");
        QTest::newRow("lone low surrogate") << QByteArray("[S]\nv=\\xDE00\n");
        QTest::newRow("reversed pair") << QByteArray("[S]\nv=\\xDE00\\xD83D\n");
        QTest::newRow("lone surrogate before a hex digit") << QByteArray("[S]\nv=\"\\xD83D\"1\n");
        QTest::newRow("escaped pair") << QByteArray("[S]\nv=\\xD83D\\xDE00\n");
        QTest::newRow("NUL before a digit") << QByteArray("[S]\nv=\"\\0\"7\n");
        QTest::newRow("control characters") << QByteArray("[S]\nv=\\x01\\x7f\\x1b[0m\n");
        QTest::newRow("noncharacter") << QByteArray("[S]\nv=\xef\xbf\xbf\n");
        QTest::newRow("continued line") << QByteArray("[S]\nv=a\\\nb\n");
        QTest::newRow("line break in quotes") << QByteArray("[S]\nv=\"a\nb\"\n");
        QTest::newRow("backslash at the end") << QByteArray("[S]\nv=a \\");
        QTest::newRow("at signs") << QByteArray("[S]\na=@@x\nb=@Invalid()\nc=@ByteArray(abc)\n");
        QTest::newRow("quotes, blanks and comment") << QByteArray("[S]\nv = \" a \" ; c\nw=x\"y\"z\n");
    }
    void everythingReadIsWrittenBackAlike()
    {
        QFETCH(QByteArray, text);
        // Section, key and value become string lists, so QCOMPARE can compare whole entry lists
        // and report a difference.
        auto fields = [](const QList<ini::Entry> &entries) {
            QList<QStringList> out;
            for (const ini::Entry &e : entries)
                out.append({e.section, e.key, e.value});
            return out;
        };
        const QList<ini::Entry> read = ini::parse(text);
        // A row that parses to nothing would pass the comparisons below without testing anything.
        QVERIFY(!read.isEmpty());
        const QByteArray written = ini::serialize(read);
        // Parse, serialize and parse again must give the same entries in the same order.
        QCOMPARE(fields(ini::parse(written)), fields(read));

        // The serialized text is also checked against QSettings, from a fresh file name.
        const QString copy = freshIniPath();
        QVERIFY(test::writeFile(copy, written));
        QSettings qs(copy, QSettings::IniFormat);
        QCOMPARE(qs.status(), QSettings::NoError);
        for (const ini::Entry &e : read) {
            // An entry with an empty section is a key at the top level, with no group in front of
            // it.
            const QString path = e.section.isEmpty() ? e.key : e.section + u'/' + e.key;
            // QSettings folds slashes at the ends and doubled ones in a key path, and
            // names its own General group; those keys have no QSettings spelling.
            if (path.startsWith(u'/') || path.endsWith(u'/') || path.contains(QLatin1String("//")) ||
                e.section.compare(QLatin1String("general"), Qt::CaseInsensitive) == 0)
                continue;
            // For example "[S]\nk/=v" gives path "S/k/", which is skipped; "[S]\nv=\\xD83Dz" gives
            // "S/v", which must read back the same.
            QCOMPARE(qs.value(path).toString(), e.value);
        }
    }

    // Every read sees the latest write, also one of the same length by another program,
    // and one made in place by a tool that keeps the file's time stamp.
    void sameLengthWriteIsSeen()
    {
        // Going from 11 to 22 keeps the file's length, so a check on size alone would miss the
        // tool's write.
        QVERIFY(WriteSetting(section::Browser, key::Basisvorschau, "11"));
        QCOMPARE(ReadSetting(section::Browser, key::Basisvorschau, "x"), QString("11"));
        test::run(QStringLiteral(QAV_SETTINGS_TOOL), {"write", "Browser", "Basisvorschau", "22"}, test::environment());
        QCOMPARE(ReadSetting(section::Browser, key::Basisvorschau, "x"), QString("22"));

        // The times are recorded before the in-place edit so that they can be put back afterwards.
        const QByteArray path = QFile::encodeName(storePath());
        struct stat before {};
        QCOMPARE(::stat(path.constData(), &before), 0);
        {
            QFile f(storePath());
            QVERIFY(f.open(QIODevice::ReadWrite));
            QByteArray text = f.readAll();
            // The seek to at + 1 skips the "=", so "33" overwrites "22" and nothing else.
            const qsizetype at = text.indexOf("=22");
            QVERIFY(at > 0);
            QVERIFY(f.seek(at + 1));
            QCOMPARE(f.write("33"), qint64(2));
        }
        // Access and modification times are set back, so size and time stamp look as they did
        // before the edit.
        const timespec times[2] = {before.st_atim, before.st_mtim};
        QCOMPARE(::utimensat(AT_FDCWD, path.constData(), times, 0), 0);
        struct stat after {};
        QCOMPARE(::stat(path.constData(), &after), 0);
        // The same inode and size show that the file was changed in place and not replaced.
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_size, before.st_size);
        // The read must still give 33, so the store rereads the file even when its size and time
        // stamp are unchanged.
        QCOMPARE(ReadSetting(section::Browser, key::Basisvorschau, "x"), QString("33"));
    }

    void concurrentWritersLoseNothing()
    {
        // Each of the 4 tool processes writes 25 keys with its own prefix; process 2 must leave
        // keys p2k1 to p2k25, each with the value "v2".
        constexpr int processes = 4, keys = 25;
        QList<QProcess *> running;
        for (int p = 0; p < processes; ++p) {
            auto *proc = new QProcess(this);
            // All processes start before any is waited for, so their writes to the one file
            // overlap.
            proc->start(QStringLiteral(QAV_SETTINGS_TOOL), {"write", "Browser", QStringLiteral("p%1k").arg(p),
                                                            QStringLiteral("v%1").arg(p), QString::number(keys)});
            running << proc;
        }
        for (QProcess *proc : running) {
            // Each writer gets up to 60 s, and a nonzero exit code means at least one of its
            // writes failed.
            QVERIFY(proc->waitForFinished(60000));
            QCOMPARE(proc->exitCode(), 0);
        }
        // A key missing after all writers have finished reads as "lost" and fails the comparison.
        for (int p = 0; p < processes; ++p)
            for (int k = 1; k <= keys; ++k)
                QCOMPARE(ReadSetting("Browser", QStringLiteral("p%1k%2").arg(p).arg(k), "lost"),
                         QStringLiteral("v%1").arg(p));
    }
};

// A main without a GUI application runs all test slots of SettingsTest.
QTEST_GUILESS_MAIN(SettingsTest)
#include "test_settings.moc"
