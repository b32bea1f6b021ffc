// The output's session without a window: the collection in use, the base date and the
// preview days, the guard of a running scan (everything that arrives while it reads is
// refused), and the day of the last output run ("Lastcall").

#include "core/settings.h"
#include "fixedclock.h"
#include "outputsession.h"
#include "testsupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace qav;
using namespace qav::test;

namespace {
QDate d(const char *text)
{
    return QDate::fromString(QLatin1String(text), QStringLiteral("dd.MM.yyyy"));
}
QString storedLastcall()
{
    return ReadSetting(QLatin1String(section::Ausgabe), QLatin1String(key::Lastcall), QStringLiteral("<none>"));
}
QStringList names(const ScanResult &r)
{
    QStringList n;
    for (const OutputRow &row : r.rows)
        n << row.cells.value(0);
    return n;
}
} // namespace

class OutputSessionTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_first, m_second;

private Q_SLOTS:
    void initTestCase()
    {
        m_first = m_dir.filePath(QStringLiteral("Erste.qav"));
        m_second = m_dir.filePath(QStringLiteral("Zweite.qav"));
        QVERIFY(writeCollection(m_first, {line("Anna", "12.03.1960"), line("Bernd", "13.03.1970")}));
        QVERIFY(writeCollection(m_second, {line("Emil", "11.03.1980")}));
    }
    void init() { clearSettings(); }

    void startsWithTheLoadedValues()
    {
        FixedClock clock(d("10.03.1997"));
        OutputSession s(clock);
        QCOMPARE(s.baseDate(), d("10.03.1997"));
        ScanSettings columns;
        columns.remarkOn = false;
        QVERIFY(s.start(m_first, d("07.03.1997"), -5, columns));
        QCOMPARE(s.collection(), m_first);
        QCOMPARE(s.baseDate(), d("07.03.1997"));
        QCOMPARE(s.previewDays(), -5);
        QVERIFY(!s.columns().remarkOn);
        QVERIFY(!s.isScanning());
        QVERIFY(!s.setBaseDate(QDate())); // no date is no base date
        QCOMPARE(s.baseDate(), d("07.03.1997"));
    }

    // While a scan reads, every change and a second scan are refused; the scan that runs
    // finishes with the values it began with, and the session names its collection.
    void everythingRefusedWhileAScanRuns()
    {
        FixedClock clock(d("10.03.1997"));
        OutputSession s(clock);
        s.start(m_first, d("10.03.1997"), 7, ScanSettings());
        int calls = 0;
        OutputSession::Scan inner, innerUse;
        bool pathTaken = true, dateTaken = true, daysTaken = true, symbolsTaken = true;
        s.setEventHook([&] {
            if (calls++)
                return;
            QVERIFY(s.isScanning());
            inner = s.rescan();
            innerUse = s.scanAndUse(m_second);
            pathTaken = s.setCollection(m_second);
            dateTaken = s.setBaseDate(d("01.01.1997"));
            daysTaken = s.setPreviewDays(28);
            symbolsTaken = s.showSymbols();
        });
        bool finishedWhileScanning = false;
        OutputSession::Handlers handlers;
        handlers.finished = [&](const OutputSession::Scan &) { finishedWhileScanning = s.isScanning(); };
        const OutputSession::Scan outer = s.rescan(handlers);
        QVERIFY(calls > 0);
        QCOMPARE(inner.status, OutputSession::Status::Refused);
        QCOMPARE(innerUse.status, OutputSession::Status::Refused);
        QVERIFY(!pathTaken);
        QVERIFY(!dateTaken);
        QVERIFY(!daysTaken);
        QVERIFY(!symbolsTaken);
        QVERIFY(finishedWhileScanning);

        QCOMPARE(outer.status, OutputSession::Status::Ran);
        QCOMPARE(outer.path, m_first);
        QCOMPARE(names(outer.result), (QStringList{"Anna", "Bernd"}));
        QCOMPARE(s.collection(), m_first);
        QCOMPARE(s.baseDate(), d("10.03.1997"));
        QCOMPARE(s.previewDays(), 7);
        QVERIFY(!s.columns().symbolsShown);
        QVERIFY(!s.isScanning());

        // Once the scan has ended, the same changes are taken.
        s.setEventHook({});
        QVERIFY(s.setCollection(m_second));
        QVERIFY(s.setPreviewDays(1));
        QCOMPARE(names(s.rescan().result), QStringList{"Emil"});
    }

    // Which scans make a file the collection in use: only one that was read (or one of a
    // foreign type, which leaves none); a missing file or one of the old format leaves the
    // collection, and so the list, as they were.
    void scanAndUse_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("inUse"); // "new", "old" or "none"
        QTest::addColumn<bool>("lastcallWritten");
        QTest::newRow("collection") << "Neu.qav" << true << int(ScanResult::Outcome::Completed) << "new" << true;
        QTest::newRow("backup copy") << "Neu.qvb" << true << int(ScanResult::Outcome::Completed) << "new" << true;
        QTest::newRow("foreign type") << "Neu.txt" << true << int(ScanResult::Outcome::ForeignType) << "none" << false;
        QTest::newRow("old format") << "Neu.dat" << true << int(ScanResult::Outcome::Version1) << "old" << false;
        QTest::newRow("missing") << "Fehlt.qav" << false << int(ScanResult::Outcome::NotFound) << "old" << false;
    }
    void scanAndUse()
    {
        QFETCH(QString, name);
        QFETCH(bool, exists);
        QFETCH(int, outcome);
        QFETCH(QString, inUse);
        QFETCH(bool, lastcallWritten);
        const QString path = m_dir.filePath(name);
        if (exists)
            QVERIFY(writeCollection(path, {line("Neu", "11.03.1980")}));
        WriteSetting(QLatin1String(section::Ausgabe), QLatin1String(key::Lastcall), QStringLiteral("01.01.1990"));
        FixedClock clock(d("10.03.1997"));
        OutputSession s(clock);
        s.start(m_first, d("10.03.1997"), 7, ScanSettings());
        bool read = false;
        OutputSession::Handlers handlers;
        handlers.reading = [&] { read = true; };
        const OutputSession::Scan scan = s.scanAndUse(path, handlers);
        QCOMPARE(scan.status, OutputSession::Status::Ran);
        QCOMPARE(int(scan.result.outcome), outcome);
        QCOMPARE(scan.lastcallWritten, lastcallWritten);
        QCOMPARE(storedLastcall(), lastcallWritten ? QStringLiteral("10.03.1997") : QStringLiteral("01.01.1990"));
        const QString expected = inUse == QLatin1String("new") ? path : inUse == QLatin1String("old") ? m_first : "";
        QCOMPARE(s.collection(), expected);
        // The list is emptied only when a file is opened for reading.
        QCOMPARE(read,
                 outcome == int(ScanResult::Outcome::Completed) || outcome == int(ScanResult::Outcome::ForeignType));
        QCOMPARE(scan.path.isEmpty(), outcome == int(ScanResult::Outcome::ForeignType));
        if (exists)
            QVERIFY(QFile::remove(path));
    }

    // A rescan of a collection in use of a foreign type keeps it; an empty one scans nothing.
    void rescanKeepsTheCollection()
    {
        const QString txt = m_dir.filePath(QStringLiteral("Liste.txt"));
        QVERIFY(writeCollection(txt, {line("Neu", "11.03.1980")}));
        FixedClock clock(d("10.03.1997"));
        OutputSession s(clock);
        s.start(txt, d("10.03.1997"), 7, ScanSettings());
        const OutputSession::Scan foreign = s.rescan();
        QCOMPARE(foreign.result.outcome, ScanResult::Outcome::ForeignType);
        QCOMPARE(s.collection(), txt);
        QVERIFY(s.setCollection(QString()));
        bool finished = false;
        OutputSession::Handlers handlers;
        handlers.finished = [&](const OutputSession::Scan &) { finished = true; };
        QCOMPARE(s.rescan(handlers).status, OutputSession::Status::NoPath);
        QVERIFY(!finished);
    }

    // "Lastcall" is today after every scan that reads to the end, also of an empty file or
    // up to a date that is no date, and after none that fails.
    void lastcall_data()
    {
        QTest::addColumn<QList<QByteArray>>("lines");
        QTest::addColumn<bool>("written");
        QTest::addColumn<bool>("ended");
        QTest::newRow("rows") << QList<QByteArray>{line("Anna", "12.03.1960")} << true << false;
        QTest::newRow("empty file") << QList<QByteArray>{} << true << false;
        QTest::newRow("no date") << QList<QByteArray>{line("Anna", "12.03.1960"), line("Kaputt", "31.02.1960")} << true
                                 << false;
        QTest::newRow("unreadable record") << QList<QByteArray>{QByteArray("\"kurz\",\"12.03.1960\"")} << false << true;
    }
    void lastcall()
    {
        QFETCH(QList<QByteArray>, lines);
        QFETCH(bool, written);
        QFETCH(bool, ended);
        const QString path = m_dir.filePath(QStringLiteral("Fall.qav"));
        QVERIFY(writeCollection(path, lines));
        WriteSetting(QLatin1String(section::Ausgabe), QLatin1String(key::Lastcall), QStringLiteral("01.01.1990"));
        FixedClock clock(d("10.03.1997"));
        OutputSession s(clock);
        // The base date of a look-back is not the day written: that is today.
        s.start(path, d("03.03.1997"), 14, ScanSettings());
        const OutputSession::Scan scan = s.rescan();
        QCOMPARE(scan.lastcallWritten, written);
        QCOMPARE(storedLastcall(), written ? QStringLiteral("10.03.1997") : QStringLiteral("01.01.1990"));
        QCOMPARE(s.hasEnded(), ended);
        if (ended) {
            // A scan that failed ends the run: nothing more is scanned or changed.
            QCOMPARE(s.rescan().status, OutputSession::Status::Refused);
            QVERIFY(!s.setCollection(m_first));
        }
    }

    // A store that cannot be written: the scan still shows its rows and says so.
    void lastcallThatCannotBeWritten()
    {
        const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
        const QString blocker = m_dir.filePath(QStringLiteral("keinOrdner"));
        QVERIFY(writeFile(blocker, "x"));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(blocker + QStringLiteral("/config")));
        FixedClock clock(d("10.03.1997"));
        OutputSession s(clock);
        s.start(m_first, d("10.03.1997"), 7, ScanSettings());
        const OutputSession::Scan scan = s.rescan();
        qputenv("XDG_CONFIG_HOME", saved);
        QCOMPARE(scan.result.outcome, ScanResult::Outcome::Completed);
        QCOMPARE(names(scan.result), (QStringList{"Anna", "Bernd"}));
        QVERIFY(!scan.lastcallWritten);
    }

    // The scan measures from the session's base date with its preview days.
    void baseDateAndDays()
    {
        FixedClock clock(d("10.03.1997"));
        OutputSession s(clock);
        s.start(m_first, d("10.03.1997"), 2, ScanSettings());
        QCOMPARE(names(s.rescan().result), QStringList{"Anna"});
        QVERIFY(s.setBaseDate(d("11.03.1997")));
        const OutputSession::Scan scan = s.rescan();
        QCOMPARE(scan.base, d("11.03.1997"));
        QCOMPARE(scan.days, 2);
        QCOMPARE(names(scan.result), (QStringList{"Anna", "Bernd"}));
        // Looking back one day from 14 March: only Bernd's 13 March.
        QVERIFY(s.setPreviewDays(-1));
        QVERIFY(s.setBaseDate(d("14.03.1997")));
        QCOMPARE(names(s.rescan().result), QStringList{"Bernd"});
    }
};

QTEST_GUILESS_MAIN(OutputSessionTest)
#include "test_outputsession.moc"
