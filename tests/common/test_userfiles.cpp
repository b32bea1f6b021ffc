// Files the user names that are no regular file: a FIFO never ends a read (nor lets an
// open return without a writer), a device such as /dev/zero never reaches its end. Every
// reader takes them like a missing file and returns at once. Each case runs in a child
// process, so a reader that blocks or reads without end fails instead of hanging.
#include "core/collectionfile.h"
#include "core/regularfile.h"
#include "core/sound.h"
#include "testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace qav;

class UserFilesTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_fifo, m_zero, m_folder, m_wave, m_waveLink, m_collection, m_collectionLink;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_fifo = m_dir.filePath(QStringLiteral("fifo.qav"));
        QCOMPARE(::mkfifo(QFile::encodeName(m_fifo).constData(), 0600), 0);
        m_zero = m_dir.filePath(QStringLiteral("null.qav"));
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), m_zero));
        m_folder = m_dir.filePath(QStringLiteral("ordner.qav"));
        QVERIFY(QDir().mkpath(m_folder));
        m_wave = m_dir.filePath(QStringLiteral("kurz.wav"));
        QVERIFY(test::writeFile(m_wave, test::silentWave(200)));
        m_waveLink = m_dir.filePath(QStringLiteral("verweis.wav"));
        QVERIFY(QFile::link(m_wave, m_waveLink));
        m_collection = m_dir.filePath(QStringLiteral("echt.qav"));
        QVERIFY(test::writeCollection(m_collection, {test::line(QStringLiteral("A"), QStringLiteral("01.02.2003"))}));
        m_collectionLink = m_dir.filePath(QStringLiteral("verweis.qav"));
        QVERIFY(QFile::link(m_collection, m_collectionLink));
    }

    void collectionThatIsNoRegularFileIsNotFound_data()
    {
        QTest::addColumn<QString>("which");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("link to /dev/zero") << "zero";
        QTest::newRow("folder") << "folder";
    }
    void collectionThatIsNoRegularFileIsNotFound()
    {
        QFETCH(QString, which);
        const QString path = which == QLatin1String("fifo")   ? m_fifo
                             : which == QLatin1String("zero") ? m_zero
                                                              : m_folder;
        // The reader the controller and the output use, and the whole-file read.
        QCOMPARE(test::runInChild([&] {
                     CollectionReader reader;
                     return reader.open(path) ? 0 : reader.error().code;
                 }),
                 53);
        QCOMPARE(test::runInChild([&] { return readCollection(path).error.code; }), 53);
    }

    void linksToRegularFilesAreFollowed()
    {
        const ReadResult r = readCollection(m_collectionLink);
        QVERIFY(!r.error);
        QCOMPARE(r.entries.size(), 1);
        QCOMPARE(waveDurationMs(m_waveLink), 200);
        QFile f;
        QCOMPARE(openRegularFile(f, m_collectionLink), 0);
        QVERIFY(f.isOpen());
        QCOMPARE(f.readAll(), test::line(QStringLiteral("A"), QStringLiteral("01.02.2003")) + "\r\n");
    }

    void openFailuresKeepTheirCodes()
    {
        QFile f;
        QCOMPARE(openRegularFile(f, m_dir.filePath(QStringLiteral("fehlt.qav"))), 53);
        QCOMPARE(openRegularFile(f, m_dir.filePath(QStringLiteral("weg/fehlt.qav"))), 76);
        QCOMPARE(openRegularFile(f, QString()), 53);
        QVERIFY(!f.isOpen());
    }

    // A wave file named in the settings: silence, and back at once.
    void waveThatIsNoRegularFileIsSilent_data()
    {
        QTest::addColumn<QString>("which");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("link to /dev/zero") << "zero";
        QTest::newRow("folder") << "folder";
    }
    void waveThatIsNoRegularFileIsSilent()
    {
        QFETCH(QString, which);
        const QString path = which == QLatin1String("fifo")   ? m_fifo
                             : which == QLatin1String("zero") ? m_zero
                                                              : m_folder;
        QCOMPARE(test::runInChild([&] { return int(waveDurationMs(path) == -1); }, 5000), 1);
        QCOMPARE(test::runInChild(
                     [&] {
                         QElapsedTimer t;
                         t.start();
                         PlayWaveSync(path);
                         PlayWaveAsync(path);
                         return int(t.elapsed() < 1000);
                     },
                     5000),
                 1);
    }
};

QTEST_GUILESS_MAIN(UserFilesTest)
#include "test_userfiles.moc"
