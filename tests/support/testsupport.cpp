/*
 * Gives the tests their shared tooling: folders read from QAV_BIN_DIR, QAV_STANDIN and
 * QAV_SOURCE_DIR, file and collection writing, temporary install folders, runs with timeouts, a
 * clock faked through libfaketime and bounds on a child's memory. InstallDir copies programs and,
 * once, the libqav libraries from the bin folder into its temporary folder; standInEvents,
 * standInStarts and waitForStarts read the JSON lines of standin.log there, rereading the file on
 * each call. runInChild forks and polls the child, while boundMemory caps a QProcess's child by an
 * address-space rlimit or, in an AddressSanitizer build, by ASAN_OPTIONS.
 */
#include "testsupport.h"

#include "core/cp1252.h"
#include "core/settings.h"
#include "widgets/dialogs.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <QWidget>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// GCC signals AddressSanitizer with __SANITIZE_ADDRESS__, Clang through __has_feature; either way
// QAV_TEST_ASAN picks the sanitizer branch of boundMemory.
#define QAV_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QAV_TEST_ASAN 1
#endif
#endif

namespace qav::test {

QString binDir()
{
    return qEnvironmentVariable("QAV_BIN_DIR");
}

QString standInPath()
{
    return qEnvironmentVariable("QAV_STANDIN");
}

QString sourceDir()
{
    return qEnvironmentVariable("QAV_SOURCE_DIR");
}

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    // The marker instead of empty bytes lets a comparison tell an unreadable file from an empty
    // one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void showActive(QWidget *window)
{
    window->show();
    window->activateWindow();
    // Only warns, so the test goes on even if the window never became active.
    if (!QTest::qWaitForWindowActive(window))
        qWarning("window not active");
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    // Creates the parent folders first; its result is ignored, and a failure shows up in open
    // below.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A short write counts as failure just as a failed open does.
    return f.write(bytes) == bytes.size();
}

QByteArray silentWave(int ms)
{
    // One byte per sample at 8000 Hz, so 250 ms gives 8000 * 250 / 1000 = 2000 data bytes.
    const quint32 rate = 8000, bytes = rate * quint32(ms) / 1000;
    QByteArray w;
    QDataStream s(&w, QIODevice::WriteOnly);
    s.setByteOrder(QDataStream::LittleEndian);
    s.writeRawData("RIFF", 4);
    // The RIFF size counts all after this field: 4 for "WAVE", 24 for the fmt chunk, 8 for the
    // data header, plus the samples; 2000 samples give 2036.
    s << quint32(36 + bytes);
    s.writeRawData("WAVEfmt ", 8);
    // fmt chunk: size 16, PCM format 1, one channel, sample rate, byte rate equal to the rate at
    // one byte per sample, block align 1, 8 bits.
    s << quint32(16) << quint16(1) << quint16(1) << rate << rate << quint16(1) << quint16(8);
    s.writeRawData("data", 4);
    s << bytes;
    // 0x80 is the midpoint of unsigned 8-bit PCM, which is silence.
    w.append(QByteArray(int(bytes), char(0x80)));
    return w;
}

QByteArray line(const QString &name, const QString &date, const QString &zodiac, int symbol, const QString &remark)
{
    return '"' + toCp1252(name) + "\",\"" + toCp1252(date) + "\",\"" + toCp1252(zodiac) + "\"," +
           QByteArray::number(symbol) + ",\"" + toCp1252(remark) + '"';
}

bool writeCollection(const QString &path, const QList<QByteArray> &lines)
{
    QByteArray bytes;
    for (const QByteArray &l : lines)
        bytes += l + "\r\n";
    return writeFile(path, bytes);
}

InstallDir::InstallDir() = default;

void InstallDir::copyLibraries()
{
    // The libraries are copied once per folder, however many programs are added.
    if (m_libsCopied)
        return;
    const QDir bin(binDir());
    for (const QString &lib : bin.entryList({QStringLiteral("libqav*.so*")}, QDir::Files))
        QFile::copy(bin.filePath(lib), m_dir.filePath(lib));
    m_libsCopied = true;
}

QString InstallDir::addReal(Program p)
{
    copyLibraries();
    const QString target = m_dir.filePath(programFileName(p));
    // Removed first because QFile::copy fails when the target exists, so a second add would
    // otherwise keep the old file.
    QFile::remove(target);
    QFile::copy(QDir(binDir()).filePath(programFileName(p)), target);
    return target;
}

QString InstallDir::addStandIn(Program p)
{
    copyLibraries();
    const QString target = m_dir.filePath(programFileName(p));
    QFile::remove(target);
    QFile::copy(standInPath(), target);
    return target;
}

QList<QJsonObject> readJsonLines(const QString &path)
{
    QList<QJsonObject> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray &l : f.readAll().split('\n'))
        if (!l.trimmed().isEmpty())
            out.append(QJsonDocument::fromJson(l).object());
    return out;
}

QList<QJsonObject> InstallDir::standInEvents() const
{
    return readJsonLines(standInLog());
}

QList<QJsonObject> InstallDir::standInStarts() const
{
    QList<QJsonObject> out;
    for (const QJsonObject &o : standInEvents())
        if (o.value(QLatin1String("event")).toString() == QLatin1String("start"))
            out.append(o);
    return out;
}

bool InstallDir::waitForStarts(int count, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    while (standInStarts().size() < count) {
        if (deadline.hasExpired())
            return false;
        // Events keep flowing, so timers of the test process can do their part meanwhile.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // A short sleep between rereads keeps the loop from spinning on the file.
        QThread::msleep(5);
    }
    return true;
}

QProcessEnvironment environment(const QList<std::pair<QString, QString>> &extra)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Extra pairs override variables of the same name from the test process.
    for (const auto &[k, v] : extra)
        env.insert(k, v);
    return env;
}

RunResult run(const QString &program, const QStringList &args, const QProcessEnvironment &env,
              const QString &workingDirectory, int timeoutMs)
{
    RunResult r;
    QProcess p;
    p.setProcessEnvironment(env);
    if (!workingDirectory.isEmpty())
        p.setWorkingDirectory(workingDirectory);
    p.start(program, args);
    // Not started within 5 s: the result keeps exitCode -1, finished false and no output.
    if (!p.waitForStarted(5000))
        return r;
    r.finished = p.waitForFinished(timeoutMs);
    if (!r.finished) {
        // After a timeout the process is killed and given 2 s to end before its exit code and
        // output are read.
        p.kill();
        p.waitForFinished(2000);
    }
    r.exitCode = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

QString fakeTimeLibrary()
{
    for (const char *path :
         {"/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1", "/usr/lib/aarch64-linux-gnu/faketime/libfaketime.so.1",
          "/usr/lib/faketime/libfaketime.so.1"})
        if (QFileInfo::exists(QString::fromLatin1(path)))
            return QString::fromLatin1(path);
    return {};
}

QList<std::pair<QString, QString>> fakeTimeAt(const QString &at)
{
    // The '@' prefix makes libfaketime start the clock at that time and let it run; with no
    // library found, LD_PRELOAD is set empty.
    return {{QStringLiteral("LD_PRELOAD"), fakeTimeLibrary()}, {QStringLiteral("FAKETIME"), QLatin1Char('@') + at}};
}

QList<std::pair<QString, QString>> fakeTimeBeforeMidnight(const QDate &day)
{
#ifdef QAV_SANITIZED
    constexpr int lead = 20;
#else
    constexpr int lead = 3;
#endif
    // Midnight after `day` minus the lead: with lead 3 the clock starts at 23:59:57 of `day`.
    const QDateTime at = QDateTime(day.addDays(1), QTime(0, 0)).addSecs(-lead);
    return fakeTimeAt(at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

ScopedDialogs::ScopedDialogs()
{
    setDialogs(&m_dialogs);
}

ScopedDialogs::~ScopedDialogs()
{
    setDialogs(nullptr);
}

void clearSettings()
{
    QFile::remove(SettingsStore::instance().filePath());
}

namespace {

// More than any test program or child needs, far less than the machine has.
constexpr qint64 kMemoryBoundMb = 2048;

qint64 residentMb(pid_t pid)
{
    QFile statm(QStringLiteral("/proc/%1/statm").arg(pid));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    if (fields.size() < 2)
        return 0;
    // The second statm field is resident pages; 100000 pages of 4096 bytes give 390 MB. An
    // unreadable file gives 0, so memory then never triggers a kill.
    return fields.at(1).toLongLong() * ::sysconf(_SC_PAGESIZE) / (1024 * 1024);
}

} // namespace

int runInChild(const std::function<int()> &work, int timeoutMs)
{
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0)
        ::_exit(work());
    QDeadlineTimer deadline(timeoutMs);
    int status = 0;
    for (;;) {
        // WNOHANG polls without blocking, so the deadline and memory checks run about every 5 ms.
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (done < 0)
            return -1;
        if (deadline.hasExpired() || residentMb(pid) > kMemoryBoundMb) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        QThread::msleep(5);
    }
    // A death by signal gives -1 just as a timeout does.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void boundMemory(QProcess &process)
{
#ifdef QAV_TEST_ASAN
    QProcessEnvironment env = process.processEnvironment();
    // An environment never set is empty, so the system one is the base; otherwise only
    // ASAN_OPTIONS would reach the program.
    if (env.isEmpty())
        env = QProcessEnvironment::systemEnvironment();
    QString options = env.value(QStringLiteral("ASAN_OPTIONS"));
    if (!options.isEmpty())
        options += QLatin1Char(':');
    // Appended after ':' so options already in ASAN_OPTIONS stay in force.
    env.insert(QStringLiteral("ASAN_OPTIONS"), options + QStringLiteral("hard_rss_limit_mb=%1").arg(kMemoryBoundMb));
    process.setProcessEnvironment(env);
#else
    // The modifier runs in the child after fork and before exec, so only the started program gets
    // the limit.
    process.setChildProcessModifier([] {
        const rlim_t bytes = rlim_t(kMemoryBoundMb) * 1024 * 1024;
        const rlimit limit{bytes, bytes};
        ::setrlimit(RLIMIT_AS, &limit);
    });
#endif
}

} // namespace qav::test
