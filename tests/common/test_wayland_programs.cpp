// The five programs under a Wayland compositor: Debian's weston with its headless back end,
// started here with a runtime folder and socket of its own. Each program starts and shows
// its main window (seen in weston's screenshots), and a second start of the control centre
// reaches the first, which comes to the front or, where the compositor refuses that (weston
// offers no activation protocol), asks for attention. Without weston this test fails: the
// package's set-up installs it.
#include "core/companions.h"
#include "core/settings.h"
#include "testsupport.h"

#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace qav;

namespace {

// Generous deadlines: the tests run beside other builds on a busy machine; every wait
// polls and ends as soon as its condition holds.
constexpr int kStartMs = 30000;
constexpr int kShowMs = 30000;

class Weston {
public:
    ~Weston() { stop(); }

    // Empty on success, else why weston is not there.
    QString start()
    {
        if (!m_runtime.isValid())
            return QStringLiteral("no temporary folder");
        QFile::setPermissions(m_runtime.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QString weston = QStandardPaths::findExecutable(QStringLiteral("weston"));
        if (weston.isEmpty())
            return QStringLiteral("weston is not installed (apt-get install weston)");
        m_socket = QStringLiteral("qav-wl-%1").arg(QCoreApplication::applicationPid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("DISPLAY"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        // The pixman renderer, so the screenshooter (allowed with --debug) gets pixels.
        m_process.start(weston,
                        {QStringLiteral("--backend=headless-backend.so"), QStringLiteral("--socket=") + m_socket,
                         QStringLiteral("--use-pixman"), QStringLiteral("--debug"), QStringLiteral("--idle-time=0"),
                         QStringLiteral("--width=1024"), QStringLiteral("--height=768")});
        if (!m_process.waitForStarted(10000))
            return QStringLiteral("weston did not start: ") + m_process.errorString();
        QDeadlineTimer deadline(kStartMs);
        while (!QFile::exists(socketPath())) {
            if (m_process.state() != QProcess::Running || deadline.hasExpired())
                return QStringLiteral("weston did not open its socket: ") + QString::fromLocal8Bit(m_process.readAll());
            QTest::qWait(50);
        }
        return QString();
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    QString runtime() const { return m_runtime.path(); }
    QString socket() const { return m_socket; }
    QString socketPath() const { return m_runtime.filePath(m_socket); }
    bool running() const { return m_process.state() == QProcess::Running; }

    // The environment of a client of this compositor.
    QProcessEnvironment client() const
    {
        QProcessEnvironment env =
            test::environment({{"QT_QPA_PLATFORM", "wayland"},
                               {"WAYLAND_DISPLAY", m_socket},
                               {"XDG_RUNTIME_DIR", m_runtime.path()},
                               {"QT_LOGGING_RULES", "qt.multimedia*=false;qav.activation.debug=true"}});
        env.remove(QStringLiteral("DISPLAY"));
        return env;
    }

    // The whole output as weston's screenshooter saves it; null when it failed.
    QImage screenshot()
    {
        QTemporaryDir into;
        QProcess shooter;
        shooter.setProcessEnvironment(client());
        shooter.setWorkingDirectory(into.path());
        shooter.start(QStringLiteral("weston-screenshooter"), {});
        if (!shooter.waitForFinished(20000) || shooter.exitCode() != 0)
            return {};
        const QStringList shots = QDir(into.path()).entryList({QStringLiteral("*.png")}, QDir::Files);
        return shots.isEmpty() ? QImage() : QImage(into.filePath(shots.first()));
    }

private:
    QTemporaryDir m_runtime{QDir::tempPath() + QStringLiteral("/qavwl.XXXXXX")};
    QString m_socket;
    QProcess m_process;
};

int differingPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    int n = 0;
    for (int y = 0; y < a.height(); y += 2)
        for (int x = 0; x < a.width(); x += 2)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n * 4;
}

// A running program with what it wrote so far.
struct Running {
    QProcess process;
    QByteArray output;
    QByteArray read()
    {
        output += process.readAll();
        return output;
    }
    ~Running()
    {
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished();
        }
    }
};

} // namespace

class WaylandProgramsTest : public QObject {
    Q_OBJECT
    // A compositor of its own for every case: closing it ends every client still connected,
    // companions a program started included, so no window is left over for the next case.
    std::unique_ptr<Weston> m_westonOfCase;
    Weston &m_weston() { return *m_westonOfCase; }
    QString m_shots;

    static QByteArray settingsText()
    {
        QFile f(SettingsStore::instance().filePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    void start(Running &r, Program p, const QProcessEnvironment &env, const QStringList &args = {})
    {
        r.process.setProcessEnvironment(env);
        r.process.setProcessChannelMode(QProcess::MergedChannels);
        r.process.setWorkingDirectory(QDir::homePath());
        test::boundMemory(r.process);
        r.process.start(QDir(test::binDir()).filePath(programFileName(p)), args);
    }

    void keep(const QImage &shot, const QString &name)
    {
        if (!m_shots.isEmpty())
            shot.save(QDir(m_shots).filePath(name + QStringLiteral(".png")));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Where the screenshots are kept to be looked at (else they are only compared).
        m_shots = qEnvironmentVariable("QAV_SCREENSHOT_DIR");
        if (!m_shots.isEmpty())
            QDir().mkpath(m_shots);
    }

    void init()
    {
        m_westonOfCase = std::make_unique<Weston>();
        const QString why = m_weston().start();
        QVERIFY2(why.isEmpty(), qPrintable(why));
        // The programs' activation sockets lie in the runtime folder they are given.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_weston().runtime()));
        test::clearSettings();
    }

    void cleanup() { m_westonOfCase.reset(); }

    // The controller (with the settings' defaults: no check, the output is started at
    // once) ends by itself after its run; the output it started shows the window then.
    void startsAndShowsItsWindow_data()
    {
        QTest::addColumn<Program>("program");
        QTest::addColumn<Program>("shown");
        QTest::addColumn<bool>("collection");
        QTest::newRow("resident") << Program::Tray << Program::Tray << false;
        QTest::newRow("controller") << Program::Controller << Program::Output << false;
        QTest::newRow("output") << Program::Output << Program::Output << true;
        QTest::newRow("collector") << Program::Collector << Program::Collector << true;
        QTest::newRow("centre") << Program::Centre << Program::Centre << false;
    }
    void startsAndShowsItsWindow()
    {
        QFETCH(Program, program);
        QFETCH(Program, shown);
        QFETCH(bool, collection);
        const QImage empty = m_weston().screenshot();
        QVERIFY2(!empty.isNull(), "weston's screenshooter gave no picture");

        QTemporaryDir data;
        const QString file = data.filePath(QStringLiteral("Familie.qav"));
        QVERIFY(test::writeCollection(
            file,
            {test::line(QStringLiteral("Anna"),
                        QDate::currentDate().addDays(2).toString(QStringLiteral("dd.MM.")) + QStringLiteral("1990"))}));
        Running r;
        // The client's side of the protocol, to see the application id the window gets (not
        // for a program that ends and leaves a companion writing into a pipe nobody reads).
        QProcessEnvironment env = m_weston().client();
        if (program == shown)
            env.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("client"));
        start(r, program, env, collection ? QStringList{file} : QStringList());
        QVERIFY2(r.process.waitForStarted(kStartMs), qPrintable(r.process.errorString()));
        if (program != shown) {
            QVERIFY2(r.process.waitForFinished(kStartMs), r.read().constData());
            QVERIFY2(r.process.exitStatus() == QProcess::NormalExit && r.process.exitCode() == 0, r.read().constData());
        }
        // Listening on its caption: it is up and its window exists.
        QDeadlineTimer deadline(kStartMs);
        while (!isProgramRunning(programCaption(shown))) {
            QVERIFY2(program != shown || r.process.state() == QProcess::Running, r.read().constData());
            QVERIFY2(!deadline.hasExpired(), r.read().constData());
            QTest::qWait(100);
        }
        // Its window on the screen: the picture differs from the empty desktop.
        QImage shot;
        deadline.setRemainingTime(kShowMs);
        do {
            QTest::qWait(300);
            shot = m_weston().screenshot();
        } while (differingPixels(shot, empty) < 5000 && !deadline.hasExpired());
        keep(shot, QStringLiteral("wayland-") + QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY2(differingPixels(shot, empty) >= 5000, r.read().constData());
        QVERIFY2(program != shown || r.process.state() == QProcess::Running, r.read().constData());
        QVERIFY2(!r.read().contains("Could not load the Qt platform plugin"), r.output.constData());
        // The application id names the installed desktop entry, whose icon the desktop shows.
        if (program == shown) {
            const QByteArray appId =
                QByteArrayLiteral("set_app_id(\"") + programInfo(program).desktopEntry + QByteArrayLiteral("\")");
            // The protocol log may reach the pipe after the first frame is on the screen.
            QTRY_VERIFY2_WITH_TIMEOUT(r.read().contains(appId), appId.constData(), kShowMs);
        }
        // The output scans its collection though weston never gives its window the focus
        // (the scan used to wait for the first activation); a scan notes its day.
        if (program == Program::Output) {
            deadline.setRemainingTime(kShowMs);
            while (!settingsText().contains("Lastcall=")) {
                QVERIFY2(!deadline.hasExpired(), r.read().constData());
                QTest::qWait(100);
            }
            QTest::qWait(500);
            keep(m_weston().screenshot(), QStringLiteral("wayland-output-scanned"));
        }
    }

    // A second start of the control centre ends at once and hands the desktop's launch
    // token to the first, which comes to the front or asks for attention.
    void secondStartReachesTheFirst()
    {
        const QString caption = programCaption(Program::Centre);
        Running first;
        start(first, Program::Centre, m_weston().client());
        QVERIFY(first.process.waitForStarted(kStartMs));
        QDeadlineTimer deadline(kStartMs);
        while (!isProgramRunning(caption)) {
            QVERIFY2(first.process.state() == QProcess::Running && !deadline.hasExpired(), first.read().constData());
            QTest::qWait(100);
        }

        QProcessEnvironment env = m_weston().client();
        env.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), QStringLiteral("qavtest-launch-token"));
        const test::RunResult second =
            test::run(QDir(test::binDir()).filePath(programFileName(Program::Centre)), {}, env, QString(), kStartMs);
        QVERIFY2(second.finished, second.err.constData());
        QCOMPARE(second.exitCode, 0);

        deadline.setRemainingTime(kShowMs);
        const QByteArray raised = "raised: " + caption.toUtf8();
        const QByteArray marked = "asked for attention: " + caption.toUtf8();
        while (!first.read().contains(raised) && !first.output.contains(marked)) {
            QVERIFY2(!deadline.hasExpired(), first.output.constData());
            QTest::qWait(100);
        }
        qInfo("the first control centre: %s", first.output.contains(raised) ? "raised" : "asked for attention");
        QVERIFY(first.process.state() == QProcess::Running);
        keep(m_weston().screenshot(), QStringLiteral("wayland-centre-second-start"));
    }
};

QTEST_GUILESS_MAIN(WaylandProgramsTest)
#include "test_wayland_programs.moc"
