#include "core/settings.h"
#include "testsupport.h"

#include <QFile>
#include <QProcess>
#include <QTest>

using namespace qav;

namespace {
QString toolRead(const QString &section, const QString &key, const QString &fallback)
{
    const auto r = test::run(QStringLiteral(QAV_SETTINGS_TOOL), {"read", section, key, fallback}, test::environment());
    return QString::fromUtf8(r.out).chopped(1);
}
} // namespace

class SettingsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { test::clearSettings(); }

    void fileLiesInTheConfigFolder()
    {
        QCOMPARE(SettingsStore::instance().filePath(), qEnvironmentVariable("XDG_CONFIG_HOME") + "/QAV20/QAV20.ini");
    }

    void missingKeyGivesTheCallersDefault()
    {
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
        QVERIFY(WriteSetting("BROWSER", key::StartQAV, "3"));
        QCOMPARE(ReadSetting(section::Browser, "startqav", "0"), QString("3"));
        QFile f(SettingsStore::instance().filePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll().toLower();
        QCOMPARE(text.count("startqav="), 1);
        QCOMPARE(text.count("[browser]"), 1);
    }

    void emptyTextIsAValue()
    {
        QVERIFY(WriteSetting(section::Browser, key::Sound0, ""));
        QCOMPARE(ReadSetting(section::Browser, key::Sound0, "default.wav"), QString());
        QVERIFY(SettingsStore::instance().contains(section::Browser, key::Sound0));
    }

    void valuesKeepEveryCharacter()
    {
        const QString value = QString::fromUtf8("  /Meine Daten/Jahrestage äöüß.qav = \\n;#[x]\nzwei  ");
        QVERIFY(WriteSetting(section::Browser, key::Standardsammlung, value));
        QCOMPARE(ReadSetting(section::Browser, key::Standardsammlung, ""), value);
        QVERIFY(WriteSetting(section::Browser, key::VersaeumtePruefen, "0"));
        QCOMPARE(ReadSetting(section::Browser, "Versaeumte Pruefen", "1"), QString("0"));
    }

    void sectionsAreSeparate()
    {
        QVERIFY(WriteSetting(section::Ausgabe, key::Left, "100"));
        QVERIFY(WriteSetting(section::Sammler, key::Left, "200"));
        QCOMPARE(ReadSetting(section::Ausgabe, key::Left, "0"), QString("100"));
        QCOMPARE(ReadSetting(section::Sammler, key::Left, "0"), QString("200"));
        QCOMPARE(ReadSetting(section::Browser, key::Left, "0"), QString("0"));
    }

    void datesAreStoredWithFourDigitYears()
    {
        QCOMPARE(settingDateText(QDate(2026, 3, 5)), QString("05.03.2026"));
        QCOMPARE(parseSettingDate("05.03.2026"), QDate(2026, 3, 5));
        QCOMPARE(parseSettingDate("2026-03-05"), QDate(2026, 3, 5));
        QVERIFY(!parseSettingDate("31.02.2026").isValid());
        QVERIFY(!parseSettingDate("gestern").isValid());
        QVERIFY(WriteSetting(section::Ausgabe, key::Lastcall, settingDateText(QDate(2026, 12, 13))));
        QCOMPARE(parseSettingDate(toolRead(section::Ausgabe, key::Lastcall, "")), QDate(2026, 12, 13));
    }

    void anotherProcessSeesTheNextWrite()
    {
        QVERIFY(WriteSetting(section::Browser, key::Basisvorschau, "7"));
        QCOMPARE(toolRead("browser", "basisvorschau", "x"), QString("7"));
        QVERIFY(WriteSetting(section::Browser, key::Basisvorschau, "-3"));
        QCOMPARE(toolRead("Browser", "Basisvorschau", "x"), QString("-3"));
        // ... and this process sees what another one wrote.
        QCOMPARE(ReadSetting(section::Browser, key::MaxSam, "3"), QString("3"));
        test::run(QStringLiteral(QAV_SETTINGS_TOOL), {"write", "Browser", "MaxSam", "12"}, test::environment());
        QCOMPARE(ReadSetting(section::Browser, key::MaxSam, "3"), QString("12"));
    }

    void concurrentWritersLoseNothing()
    {
        constexpr int processes = 4, keys = 25;
        QList<QProcess *> running;
        for (int p = 0; p < processes; ++p) {
            auto *proc = new QProcess(this);
            proc->start(QStringLiteral(QAV_SETTINGS_TOOL), {"write", "Browser", QStringLiteral("p%1k").arg(p),
                                                            QStringLiteral("v%1").arg(p), QString::number(keys)});
            running << proc;
        }
        for (QProcess *proc : running) {
            QVERIFY(proc->waitForFinished(60000));
            QCOMPARE(proc->exitCode(), 0);
        }
        for (int p = 0; p < processes; ++p)
            for (int k = 1; k <= keys; ++k)
                QCOMPARE(ReadSetting("Browser", QStringLiteral("p%1k%2").arg(p).arg(k), "lost"),
                         QStringLiteral("v%1").arg(p));
    }
};

QTEST_GUILESS_MAIN(SettingsTest)
#include "test_settings.moc"
