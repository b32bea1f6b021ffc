// Faults that a settings write must survive without losing a value: a full disk, a file
// that cannot be read, a path that is no regular file, many writers at once and a writer
// stopped while it holds the lock. Faults are injected without root: a forked child with a
// lowered file size limit, a FIFO, a child without the capabilities that let root read
// any file.
#include "core/settings.h"
#include "testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <csignal>
#include <functional>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qav;

namespace {

const QString kTool = QStringLiteral(QAV_SETTINGS_TOOL);

QString storePath()
{
    return SettingsStore::instance().filePath();
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The names in the settings folder other than the store itself: temporary files and
// locks left behind.
QStringList leftovers()
{
    QStringList names = QDir(QFileInfo(storePath()).absolutePath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    names.removeAll(QStringLiteral("QAV20.ini"));
    return names;
}

// Runs `work` in a forked child after `prepare`. Returns the child's exit code (what
// `work` returned), or -1 when it crashed or did not end within the time.
int inChild(const std::function<void()> &prepare, const std::function<int()> &work, int timeoutMs = 20000)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        prepare();
        ::_exit(work());
    }
    if (pid < 0)
        return -1;
    QElapsedTimer timer;
    timer.start();
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (timer.elapsed() > timeoutMs) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        QThread::msleep(5);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Writes beyond `bytes` fail (EFBIG), as on a full disk.
void limitFileSize(rlim_t bytes)
{
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, bytes};
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

// Root reads every file; without these capabilities the file's mode counts for it too.
void dropFileAccessOverride()
{
    if (::geteuid() != 0)
        return;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return;
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
        data[cap / 32].effective &= ~(1u << (cap % 32));
    ::syscall(SYS_capset, &header, data);
}

void writeKeys(int count, int valueLength)
{
    for (int i = 1; i <= count; ++i)
        QVERIFY(WriteSetting(QStringLiteral("Ausgabe"), QStringLiteral("Alt%1").arg(i),
                             QString(valueLength, QLatin1Char('a' + i % 26))));
}

test::RunResult tool(const QStringList &args, int timeoutMs = 5000)
{
    return test::run(kTool, args, test::environment(), QString(), timeoutMs);
}

} // namespace

class SettingsFaultsTest : public QObject {
    Q_OBJECT
private:
    void removeStore()
    {
        for (const QString &path : {storePath(), storePath() + QStringLiteral(".ziel")}) {
            const QFileInfo info(path);
            if (info.isDir() && !info.isSymLink())
                QDir(path).removeRecursively();
            else
                QFile::remove(path);
        }
    }

private Q_SLOTS:
    void init()
    {
        removeStore();
        QDir().mkpath(QFileInfo(storePath()).absolutePath());
    }
    void cleanup() { removeStore(); }

    // A write that runs out of space fails and leaves the old file whole, whether the new
    // text fits Qt's write buffer (16 KiB, written only when the file is closed) or not.
    void fullDiskKeepsTheOldFile_data()
    {
        QTest::addColumn<int>("keys");
        QTest::addColumn<int>("valueLength");
        QTest::addColumn<int>("limit");
        QTest::newRow("small file, cut within") << 20 << 50 << 1000;
        QTest::newRow("small file, cut at 4096") << 60 << 100 << 4096;
        QTest::newRow("just above the buffer") << 17 << 1000 << 16384;
        QTest::newRow("far above the buffer") << 40 << 1000 << 20000;
    }
    void fullDiskKeepsTheOldFile()
    {
        QFETCH(int, keys);
        QFETCH(int, valueLength);
        QFETCH(int, limit);
        writeKeys(keys, valueLength);
        const QByteArray before = fileBytes(storePath());
        QVERIFY(before.size() + 3000 > limit);

        const int result = inChild([&] { limitFileSize(rlim_t(limit)); },
                                   [] {
                                       return WriteSetting(QStringLiteral("Browser"), QStringLiteral("Neu"),
                                                           QString(3000, QLatin1Char('n')))
                                                  ? 0
                                                  : 1;
                                   });
        QCOMPARE(result, 1);
        QCOMPARE(fileBytes(storePath()), before);
        QCOMPARE(leftovers(), QStringList());
        // The store is usable again once there is room.
        QVERIFY(WriteSetting(QStringLiteral("Browser"), QStringLiteral("Neu"), QStringLiteral("1")));
        QCOMPARE(ReadSetting(QStringLiteral("Ausgabe"), QStringLiteral("Alt1"), QString()), QString(valueLength, 'b'));
    }

    // A file that exists but cannot be read is no empty store: writing it would wipe every
    // other key. The write fails and the file stays as it was.
    void unreadableFileIsLeftAlone()
    {
        writeKeys(5, 20);
        const QByteArray before = fileBytes(storePath());
        QVERIFY(QFile::setPermissions(storePath(), QFileDevice::WriteOwner));
        const int result = inChild(dropFileAccessOverride, [] {
            const int fd = ::open(QFile::encodeName(storePath()).constData(), O_RDONLY);
            if (fd >= 0) {
                ::close(fd);
                return 2; // still readable here: nothing to test
            }
            return WriteSetting(QStringLiteral("Browser"), QStringLiteral("Neu"), QStringLiteral("1")) ? 0 : 1;
        });
        QVERIFY(QFile::setPermissions(storePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        if (result == 2)
            QSKIP("this process can read a file of mode 0200");
        QCOMPARE(result, 1);
        QCOMPARE(fileBytes(storePath()), before);
    }

    // A path that is no regular file is never opened for reading (a FIFO would hang every
    // reader): reads give the default, writes fail, the thing stays.
    void noRegularFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("link to a FIFO") << "link-fifo";
        QTest::newRow("folder") << "folder";
        QTest::newRow("link to a folder") << "link-folder";
    }
    void noRegularFile()
    {
        QFETCH(QString, kind);
        const QString path = storePath();
        const QString target = kind.startsWith(QLatin1String("link-")) ? path + QStringLiteral(".ziel") : path;
        if (kind.endsWith(QLatin1String("fifo")))
            QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
        else
            QVERIFY(QDir().mkpath(target));
        if (target != path)
            QVERIFY(QFile::link(target, path));

        const test::RunResult read = tool({"read", "Browser", "Sound", "vorgabe"});
        QVERIFY2(read.finished, "a read hung");
        QCOMPARE(read.out, QByteArray("vorgabe\n"));
        const test::RunResult write = tool({"write", "Browser", "Sound", "1"});
        QVERIFY2(write.finished, "a write hung");
        QCOMPARE(write.exitCode, 1);

        const QFileInfo after(target);
        QVERIFY(kind.endsWith(QLatin1String("fifo")) ? !after.isFile() && after.exists() : after.isDir());
        QCOMPARE(QFileInfo(path).isSymLink(), target != path);
    }

    // A link to a regular file is followed, and stays a link.
    void linkToAFileIsFollowed()
    {
        const QString target = storePath() + QStringLiteral(".ziel");
        QVERIFY(test::writeFile(target, "[Browser]\nSound=0\n"));
        QVERIFY(QFile::link(target, storePath()));
        QCOMPARE(ReadSetting(QStringLiteral("Browser"), QStringLiteral("Sound"), QStringLiteral("x")), QString("0"));
        QVERIFY(WriteSetting(QStringLiteral("Browser"), QStringLiteral("Rem"), QStringLiteral("1")));
        QVERIFY(QFileInfo(storePath()).isSymLink());
        QCOMPARE(fileBytes(target), QByteArray("[Browser]\nSound=0\nRem=1\n"));
    }

    // Many programs writing at once: every write gets through, nothing is lost.
    void manyWritersAtOnce()
    {
        constexpr int processes = 16, keys = 20;
        QList<QProcess *> running;
        for (int p = 0; p < processes; ++p) {
            auto *proc = new QProcess(this);
            proc->start(kTool, {"write", "Browser", QStringLiteral("p%1k").arg(p), QStringLiteral("v%1").arg(p),
                                QString::number(keys)});
            running << proc;
        }
        for (QProcess *proc : running) {
            QVERIFY(proc->waitForStarted(10000));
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

    // A writer stopped while it holds the lock keeps the others out only until its lock
    // counts as stale.
    void stoppedWriterDoesNotBlock()
    {
        QProcess writer;
        writer.start(kTool, {"rewrite", "Ausgabe", "Zaehler", "100000000"});
        QVERIFY(writer.waitForStarted(10000));
        const qint64 pid = writer.processId();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(storePath()), 10000);

        // Stop it at a moment it holds the lock.
        const QString lockPath = storePath() + QStringLiteral(".lock");
        bool holding = false;
        for (int attempt = 0; attempt < 2000 && !holding; ++attempt) {
            ::kill(pid_t(pid), SIGSTOP);
            QThread::msleep(2);
            holding = QFileInfo::exists(lockPath);
            if (!holding) {
                ::kill(pid_t(pid), SIGCONT);
                QThread::msleep(1);
            }
        }
        QVERIFY(holding);

        QElapsedTimer timer;
        timer.start();
        const bool written = WriteSetting(QStringLiteral("Browser"), QStringLiteral("Nachher"), QStringLiteral("1"));
        const qint64 waited = timer.elapsed();
        ::kill(pid_t(pid), SIGKILL);
        ::kill(pid_t(pid), SIGCONT);
        writer.waitForFinished(10000);
        QVERIFY(written);
        QVERIFY2(waited < 9000, qPrintable(QStringLiteral("waited %1 ms").arg(waited)));
        QCOMPARE(ReadSetting(QStringLiteral("Browser"), QStringLiteral("Nachher"), QString()), QString("1"));
        bool counted = false;
        ReadSetting(QStringLiteral("Ausgabe"), QStringLiteral("Zaehler"), QString()).toInt(&counted);
        QVERIFY(counted);
        // Whatever the killed writer left behind does not stop the next write.
        QVERIFY(WriteSetting(QStringLiteral("Browser"), QStringLiteral("Danach"), QStringLiteral("1")));
    }
};

QTEST_GUILESS_MAIN(SettingsFaultsTest)
#include "test_settings_faults.moc"
