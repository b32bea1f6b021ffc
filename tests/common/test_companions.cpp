/*
 * Checks how the suite's programs find and start each other and how a running copy is reached.
 * startCompanion and companionInstalled look for a program only in the install folder and pass one
 * argument unchanged, without a shell. ActivationServer owns a program's caption through a local
 * socket; ActivateWindow and isProgramRunning reach it by that caption with a one-line request
 * that parseActivationRequest reads. The socket folder cases change the environment through
 * Environment and check which folders may hold the sockets. The rest covers ReverseSearch, the
 * not-found texts and the sound helpers, which must return even without a file or a device.
 */
#include "core/companions.h"
#include "core/sound.h"
#include "testsupport.h"
#include "widgets/windowsupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QLocalSocket>
#include <QProcess>
#include <QTest>

#include <cstring>
#include <optional>
#include <vector>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace qav;

namespace {

// A stand-in owning a program's caption for the length of a test.
struct Owner {
    // The install folder the program is placed in; its recorded events are what activations()
    // counts.
    test::InstallDir dir;
    QProcess process;
    Program program;
    explicit Owner(Program p) : program(p) {}
    // Killing and waiting in the destructor ends the child even when a check returned early from
    // the test.
    ~Owner()
    {
        process.kill();
        process.waitForFinished();
    }
    // With `descriptors`, the owner may open no more files than that; with `busyMs`, it
    // owns the caption that long before it answers anything.
    bool start(int descriptors = 0, int busyMs = 0)
    {
        // The run length and the time spent busy before answering are handed to the child through
        // its environment.
        process.setProcessEnvironment(
            test::environment({{"QAV_STANDIN_SECONDS", "30"}, {"QAV_STANDIN_BUSY_MS", QString::number(busyMs)}}));
        // The modifier runs in the child after the fork and before exec, so only the child's limit
        // on open files is lowered, to the same soft and hard value.
        if (descriptors > 0)
            process.setChildProcessModifier([descriptors] {
                const rlimit limit{rlim_t(descriptors), rlim_t(descriptors)};
                ::setrlimit(RLIMIT_NOFILE, &limit);
            });
        process.start(dir.addStandIn(program), {});
        if (!process.waitForStarted())
            return false;
        // Polls every 20 ms for up to 5 s until the caption is owned; start() fails if it never
        // is.
        QDeadlineTimer deadline(5000);
        while (!isProgramRunning(programCaption(program))) {
            if (deadline.hasExpired())
                return false;
            QTest::qWait(20);
        }
        return true;
    }
    int activations() const
    {
        // Only "activate" events are counted.
        int n = 0;
        for (const QJsonObject &e : dir.standInEvents())
            n += e.value("event").toString() == QLatin1String("activate");
        return n;
    }
};

// Changes environment variables for one test and puts them back.
struct Environment {
    // Each name is kept with its earlier value, or nullopt when it was unset, so the destructor
    // can tell restoring from removing.
    QList<std::pair<QByteArray, std::optional<QByteArray>>> saved;
    // Captured at construction, so a test that changes folder is put back.
    QString current = QDir::currentPath();
    void remember(const char *name)
    {
        saved.append({name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
    }
    void set(const char *name, const QString &value)
    {
        remember(name);
        qputenv(name, QFile::encodeName(value));
    }
    void unset(const char *name)
    {
        remember(name);
        qunsetenv(name);
    }
    ~Environment()
    {
        // Restoring in reverse order makes a name changed twice end at its first saved value. For
        // example, set X (which was unset) to a and then to b: the saved list holds nullopt then
        // a, so the reverse walk puts back a and then unsets X.
        for (auto it = saved.crbegin(); it != saved.crend(); ++it) {
            if (it->second)
                qputenv(it->first.constData(), *it->second);
            else
                qunsetenv(it->first.constData());
        }
        QDir::setCurrent(current);
    }
};

// A real folder (no link), of this user, mode exactly 0700.
bool isPrivate(const QString &folder)
{
    // lstat does not follow links, so a link to a private folder fails S_ISDIR. The 07777 mask
    // keeps the setuid, setgid and sticky bits, so a mode such as 01700 fails too.
    struct stat st;
    return ::lstat(QFile::encodeName(folder).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::geteuid() && (st.st_mode & 07777) == 0700;
}

} // namespace

// Most cases start a real child from a new test::InstallDir and read the starts and events it
// records as JSON objects. An Owner or ActivationServer holds its caption only while the object
// lives.
class CompanionsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void programTable()
    {
        // File names and window captions differ per program. programPath joins the install folder,
        // which has no trailing slash, to the file name with one slash.
        QCOMPARE(programFileName(Program::Tray), QString("QAV 20"));
        QCOMPARE(programFileName(Program::Controller), QString("QAV20- Kontrolleur"));
        QCOMPARE(programCaption(Program::Output), QString("QAV 2.0 - Ausgabe"));
        QCOMPARE(programCaption(Program::Collector), QString("QAV 2.0 - Sammlungen"));
        QCOMPARE(programCaption(Program::Centre), QString("QAV 2.0 - Zentrale"));
        QCOMPARE(programCaption(Program::Tray), QString("Qavimor 2.0"));
        QVERIFY(!InstallFolder().endsWith('/'));
        QCOMPARE(programPath(Program::Output), InstallFolder() + "/QAV20- Ausgabe");
    }

    void argumentArrivesWholeAndNothingIsExecuted()
    {
        test::InstallDir dir;
        dir.addStandIn(Program::Output);
        const QString marker = dir.filePath("pwned");
        // The argument carries quotes, $( ), backticks, ; and &&, each of which would run touch if
        // a shell read the line.
        const QString argument =
            QStringLiteral("/Meine Daten/Fam \"ilie\" 'x' $(touch %1) `touch %1`; touch %1 && echo.qav").arg(marker);
        QVERIFY(startCompanion(Program::Output, argument, QString(), dir.path()));
        QVERIFY(dir.waitForStarts(1));
        const QJsonArray args = dir.standInStarts().first().value("args").toArray();
        QCOMPARE(args.size(), 1);
        // The argument must arrive as exactly one argument, unchanged, and the marker file must
        // not exist.
        QCOMPARE(args.first().toString(), argument);
        QVERIFY(!QFile::exists(marker));
    }

    // Only a file that can be run, in the install folder, is started: never one of the
    // current folder or of PATH.
    void companionComesFromTheInstallFolderOnly_data()
    {
        // what names the thing placed under the program's name in the install folder.
        QTest::addColumn<QString>("what"); // what lies under the program's name
        QTest::addColumn<bool>("started");
        QTest::newRow("stand-in") << "program" << true;
        QTest::newRow("link to it") << "link" << true;
        QTest::newRow("nothing") << "" << false;
        QTest::newRow("file that cannot be run") << "text" << false;
        QTest::newRow("folder") << "folder" << false;
    }
    void companionComesFromTheInstallFolderOnly()
    {
        QFETCH(QString, what);
        QFETCH(bool, started);
        test::InstallDir dir;
        test::InstallDir elsewhere; // the current folder, with a program of that name
        // elsewhere holds a runnable program of the same name and becomes both the current folder
        // and the first PATH entry, so any lookup outside the install folder would start it.
        elsewhere.addStandIn(Program::Controller);
        const QString name = dir.filePath(programFileName(Program::Controller));
        if (what == QLatin1String("program"))
            dir.addStandIn(Program::Controller);
        else if (what == QLatin1String("link"))
            QVERIFY(QFile::link(elsewhere.filePath(programFileName(Program::Controller)), name));
        else if (what == QLatin1String("text"))
            QVERIFY(test::writeFile(name, "#!/bin/sh\n"));
        else if (what == QLatin1String("folder"))
            QVERIFY(QDir(dir.path()).mkdir(programFileName(Program::Controller)));
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(elsewhere.path()));
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(elsewhere.path()) + ':' + path);

        // companionInstalled must agree with whether startCompanion actually starts the program.
        QCOMPARE(companionInstalled(Program::Controller, dir.path()), started);
        QCOMPARE(startCompanion(Program::Controller, QString(), QString(), dir.path()), started);
        if (started) {
            // A link's target lies in elsewhere, so its start is recorded in that folder.
            const bool logged = what == QLatin1String("link") ? elsewhere.waitForStarts(1) : dir.waitForStarts(1);
            QVERIFY(logged);
            const QJsonObject start = (what == QLatin1String("link") ? elsewhere : dir).standInStarts().first();
            QCOMPARE(start.value("program").toString(), programFileName(Program::Controller));
            QVERIFY(start.value("args").toArray().isEmpty()); // an empty argument is none
            // Without a working directory it runs in the caller's current folder.
            QCOMPARE(start.value("cwd").toString(), QDir(elsewhere.path()).canonicalPath());
        } else {
            // When nothing may start, 200 ms are given for a wrong start to appear before checking
            // that none did.
            QTest::qWait(200);
            QVERIFY(elsewhere.standInStarts().isEmpty());
        }
        // Neither call may change the caller's current folder.
        QCOMPARE(QDir::current().canonicalPath(), QDir(elsewhere.path()).canonicalPath());
        QDir::setCurrent(before);
        qputenv("PATH", path);
    }

    void workingDirectoryAndTrailingSlash()
    {
        test::InstallDir dir;
        dir.addStandIn(Program::Controller);
        QTemporaryDir work;
        const QString before = QDir::currentPath();
        // An install folder with a trailing slash still finds the program.
        QVERIFY(startCompanion(Program::Controller, "Familie.qav", work.path(), dir.path() + "/"));
        QVERIFY(dir.waitForStarts(1));
        const QJsonObject start = dir.standInStarts().first();
        QCOMPARE(start.value("cwd").toString(), QDir(work.path()).canonicalPath());
        QCOMPARE(start.value("args").toArray().first().toString(), QString("Familie.qav"));
        QCOMPARE(QDir::currentPath(), before); // the caller stays where it was
    }

    void activationReachesALiveOwnerOnly()
    {
        const QString caption = programCaption(Program::Collector);
        QElapsedTimer t;
        t.start();
        // With no owner, activation fails at once; the time taken is only printed.
        QVERIFY(!ActivateWindow(caption));
        QVERIFY(!isProgramRunning(caption));
        qInfo("activation without an owner answered in %lld ms", t.elapsed());

        test::InstallDir dir;
        const QString program = dir.addStandIn(Program::Collector);
        QProcess owner;
        QProcessEnvironment env = test::environment({{"QAV_STANDIN_SECONDS", "20"}});
        owner.setProcessEnvironment(env);
        owner.start(program, {});
        QVERIFY(owner.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(isProgramRunning(caption), 5000);
        QVERIFY(ActivateWindow(caption, true));
        // At least two events are recorded, and the last is the activation with restore set, since
        // the call passed true.
        QTRY_VERIFY(dir.standInEvents().size() >= 2);
        const QJsonObject activate = dir.standInEvents().last();
        QCOMPARE(activate.value("event").toString(), QString("activate"));
        QCOMPARE(activate.value("restore").toBool(), true);

        owner.kill();
        owner.waitForFinished();
        // The owner died without cleaning up: its socket is stale, not a running copy.
        t.restart();
        // After the kill the socket is stale: activation fails, and a new server can take over the
        // caption, which counts as running again.
        QVERIFY(!ActivateWindow(caption));
        qInfo("activation of a dead owner answered in %lld ms", t.elapsed());
        ActivationServer server;
        QVERIFY(server.listen(caption));
        QVERIFY(isProgramRunning(caption));
    }

    // A desktop's launch token travels with the request, once; the owner has it in
    // XDG_ACTIVATION_TOKEN while it answers, and the caller no longer hands it on.
    void launchTokenGoesAlongOnce()
    {
        const QString caption = programCaption(Program::Collector);
        Owner owner(Program::Collector);
        QVERIFY(owner.start());
        const QByteArray token = "qavtest-4d2f9c1e-0b6a-4e7b-9a3f-5c1d2e3f4a5b_TIME12345";
        // Worked sequence: the first call sends the token and removes it from the environment, so
        // the second sends none, and the owner records the token and then an empty string.
        qputenv("XDG_ACTIVATION_TOKEN", token);
        QVERIFY(ActivateWindow(caption));
        QVERIFY(!qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN"));
        QVERIFY(ActivateWindow(caption, true));
        QTRY_COMPARE(owner.activations(), 2);
        QStringList tokens;
        for (const QJsonObject &e : owner.dir.standInEvents()) {
            if (e.value("event").toString() == QLatin1String("activate"))
                tokens << e.value("token").toString();
        }
        QCOMPARE(tokens, QStringList({QString::fromLatin1(token), QString()}));
    }

    // The server's reading of a request: strict, short, a token of printable characters.
    void activationRequests_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("restore");
        QTest::addColumn<QByteArray>("token");
        // Worked grammar: the exact lower-case word raise or restore, then optionally one blank
        // and a token of 1 to kMaxActivationToken printable ASCII characters other than a blank.
        // Anything else is refused: a second blank, control or non-ASCII bytes, other words,
        // longer words, or upper case.
        QTest::newRow("raise") << QByteArray("raise") << true << false << QByteArray();
        QTest::newRow("restore") << QByteArray("restore") << true << true << QByteArray();
        QTest::newRow("raise with token")
            << QByteArray("raise abc-123_TIME9") << true << false << QByteArray("abc-123_TIME9");
        QTest::newRow("restore with token") << QByteArray("restore k/1:2=3") << true << true << QByteArray("k/1:2=3");
        QTest::newRow("longest token") << "raise " + QByteArray(kMaxActivationToken, 't') << true << false
                                       << QByteArray(kMaxActivationToken, 't');
        QTest::newRow("token too long") << "raise " + QByteArray(kMaxActivationToken + 1, 't') << false << false
                                        << QByteArray();
        QTest::newRow("empty token") << QByteArray("raise ") << false << false << QByteArray();
        QTest::newRow("two blanks") << QByteArray("raise  tok") << false << false << QByteArray();
        QTest::newRow("blank in token") << QByteArray("raise to k") << false << false << QByteArray();
        QTest::newRow("control character") << QByteArray("raise to\x01k") << false << false << QByteArray();
        QTest::newRow("not ASCII") << QByteArray("raise t\xc3\xb6k") << false << false << QByteArray();
        QTest::newRow("unknown word") << QByteArray("quit tok") << false << false << QByteArray();
        QTest::newRow("word prefix") << QByteArray("raised") << false << false << QByteArray();
        QTest::newRow("upper case") << QByteArray("RAISE") << false << false << QByteArray();
    }
    void activationRequests()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, accepted);
        const std::optional<ActivationRequest> request = parseActivationRequest(line);
        QCOMPARE(request.has_value(), accepted);
        if (!accepted)
            return;
        QTEST(request->restore, "restore");
        QTEST(request->token, "token");
    }

    void secondOwnerOfACaptionIsRefused()
    {
        ActivationServer first, second;
        QVERIFY(first.listen("QAV test caption"));
        // The first server owns the caption, so a second listen on it fails.
        QVERIFY(!second.listen("QAV test caption"));
        // The socket is private to the user.
        QCOMPARE(
            QFile::permissions(ActivationServer::socketPath("QAV test caption")) &
                (QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ReadGroup | QFileDevice::WriteGroup),
            QFileDevice::Permissions());
    }

    // A copy still building its window owns its caption but answers only from its event
    // loop: the asking side waits for it instead of giving up.
    void ownerStillStartingIsRaised()
    {
        Owner owner(Program::Collector);
        // The owner is busy for 4000 ms before answering, so ActivateWindow has to wait at least
        // that long and still succeed.
        QVERIFY(owner.start(0, 4000));
        QVERIFY(ActivateWindow(programCaption(Program::Collector)));
        QTRY_COMPARE(owner.activations(), 1);
    }

    // Connections that send nothing, half a line, too much or something unknown are closed
    // (an idle one after a short while), and the owner answers the next request.
    void idleAndBrokenRequestsAreClosed_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("nothing") << QByteArray();
        QTest::newRow("half a line") << QByteArray("rai");
        QTest::newRow("an overlong line") << QByteArray(4096, 'r');
        QTest::newRow("unknown request") << QByteArray("quit\n");
        QTest::newRow("a token with a blank") << QByteArray("raise to ken\n");
        QTest::newRow("an overlong token") << "raise " + QByteArray(kMaxActivationToken + 1, 't') + '\n';
    }
    void idleAndBrokenRequestsAreClosed()
    {
        QFETCH(QByteArray, sent);
        const QString caption = programCaption(Program::Collector);
        Owner owner(Program::Collector);
        QVERIFY(owner.start());

        QLocalSocket socket;
        socket.connectToServer(ActivationServer::socketPath(caption));
        QVERIFY(socket.waitForConnected(1000));
        if (!sent.isEmpty()) {
            socket.write(sent);
            QVERIFY(socket.waitForBytesWritten(1000));
        }
        // The owner may already have closed the connection; otherwise it must close within its
        // idle timeout plus a 3 s margin.
        QVERIFY(socket.state() == QLocalSocket::UnconnectedState ||
                socket.waitForDisconnected(ActivationServer::kIdleTimeoutMs + 3000));
        // Nothing is sent back on a refused or idle connection.
        QCOMPARE(socket.readAll(), QByteArray()); // no answer but to "raise" and "restore"
        QVERIFY(ActivateWindow(caption));
        QTRY_COMPARE(owner.activations(), 1);
    }

    // Far more idle connections than the owner has descriptors for: it keeps answering and
    // keeps its caption, so no second copy would start.
    void floodOfIdleConnections()
    {
        const QString caption = programCaption(Program::Collector);
        Owner owner(Program::Collector);
        // The owner may hold only 32 open files, far fewer than the 100 connections made below.
        QVERIFY(owner.start(32));
        const QByteArray path = QFile::encodeName(ActivationServer::socketPath(caption));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The address was zeroed, so a path shorter than sun_path keeps a terminating zero byte.
        QVERIFY(size_t(path.size()) < sizeof(address.sun_path));
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));

        std::vector<int> open;
        QDeadlineTimer deadline(5000);
        while (open.size() < 100 && !deadline.hasExpired()) {
            // The socket is non-blocking, so connect fails at once instead of waiting when the
            // owner's queue is full; the loop then closes it, waits 2 ms and tries again.
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            QVERIFY(fd >= 0);
            if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0) {
                open.push_back(fd);
                continue;
            }
            ::close(fd);
            QTest::qWait(2); // the queue of the owner is full: let it take them
        }
        // All 100 connections must be made within 5 s, and the owner must then still own its
        // caption and answer a real request.
        QCOMPARE(int(open.size()), 100);
        QTest::qWait(200);
        QVERIFY(isProgramRunning(caption));
        QVERIFY(ActivateWindow(caption));
        QTRY_COMPARE(owner.activations(), 1);
        for (const int fd : open)
            ::close(fd);
    }

    // The owner's socket file removed behind its back: it is back within a moment.
    void ownerListensAgainWhenItsSocketIsRemoved()
    {
        const QString caption = QStringLiteral("QAV test caption");
        ActivationServer server;
        QVERIFY(server.listen(caption));
        // Removing the socket file makes the caption unreachable at once.
        QVERIFY(QFile::remove(ActivationServer::socketPath(caption)));
        QVERIFY(!isProgramRunning(caption));
        // Within 4 s the server must own its caption again, and a second server is refused as
        // before.
        QTRY_VERIFY_WITH_TIMEOUT(isProgramRunning(caption), 4000);
        ActivationServer second;
        QVERIFY(!second.listen(caption));
    }

    // Without a usable $XDG_RUNTIME_DIR the sockets lie in a folder of the user's own, of
    // mode 0700, below the cache folder; never in the shared temporary folder.
    void socketFolderWithoutRuntimeFolder_data()
    {
        QTest::addColumn<QString>("runtime"); // "unset", "", "relative", "0755", "link", "foreign"
        QTest::newRow("unset") << "unset";
        QTest::newRow("empty") << "";
        QTest::newRow("relative") << "relative";
        QTest::newRow("mode 0755") << "0755";
        QTest::newRow("symbolic link") << "link";
        QTest::newRow("owned by another user") << "foreign";
    }
    void socketFolderWithoutRuntimeFolder()
    {
        QFETCH(QString, runtime);
        if (runtime == QLatin1String("foreign") && ::geteuid() != 0)
            QSKIP("giving a folder to another user needs root");
        Environment env;
        QTemporaryDir world;
        // TMPDIR and XDG_CACHE_HOME point into world, so use of the temporary folder and the cache
        // path can both be seen.
        const QString temp = world.filePath("tmp"), cache = world.filePath("cache");
        QVERIFY(QDir().mkpath(temp));
        env.set("TMPDIR", temp);
        env.set("XDG_CACHE_HOME", cache);
        const QString made = world.filePath("run");
        QVERIFY(QDir().mkdir(made));
        // made starts private (0700), so in each row only the row's own change makes it unusable.
        QVERIFY(::chmod(QFile::encodeName(made).constData(), 0700) == 0);
        if (runtime == QLatin1String("unset")) {
            env.unset("XDG_RUNTIME_DIR");
        } else if (runtime == QLatin1String("relative")) {
            // Relative to the current folder "run" names the private folder made above, yet a
            // relative value must still be refused.
            env.set("XDG_RUNTIME_DIR", "run");
            QVERIFY(QDir::setCurrent(world.path()));
        } else if (runtime == QLatin1String("0755")) {
            QVERIFY(::chmod(QFile::encodeName(made).constData(), 0755) == 0);
            env.set("XDG_RUNTIME_DIR", made);
        } else if (runtime == QLatin1String("link")) {
            QVERIFY(QFile::link(made, world.filePath("link")));
            env.set("XDG_RUNTIME_DIR", world.filePath("link"));
        } else if (runtime == QLatin1String("foreign")) {
            // Changing the owner needs root, which is why the row is skipped otherwise.
            QVERIFY(::chown(QFile::encodeName(made).constData(), 65534, 65534) == 0);
            env.set("XDG_RUNTIME_DIR", made);
        } else {
            // The empty row sets the variable to an empty value.
            env.set("XDG_RUNTIME_DIR", runtime);
        }

        const QString caption = QStringLiteral("QAV test caption");
        const QString folder = QFileInfo(ActivationServer::socketPath(caption)).path();
        // The socket folder must lie below the cache folder and pass isPrivate.
        QVERIFY2(folder.startsWith(cache + QLatin1Char('/')), qPrintable(folder));
        QVERIFY(isPrivate(folder));
        // Usable: a second owner is refused.
        ActivationServer first, second;
        QVERIFY(first.listen(caption));
        QVERIFY(isProgramRunning(caption));
        QVERIFY(!second.listen(caption));
    }

    // A folder under the socket folder's name that another user could reach or have made
    // is never used; the program then runs on, only unreachable.
    void unsafeSocketFolderIsNotUsed_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("mode 0777") << "0777";
        QTest::newRow("mode 0711") << "0711";
        QTest::newRow("symbolic link to a private folder") << "link";
        QTest::newRow("a file") << "file";
        QTest::newRow("owned by another user") << "foreign";
    }
    void unsafeSocketFolderIsNotUsed()
    {
        QFETCH(QString, what);
        if (what == QLatin1String("foreign") && ::geteuid() != 0)
            QSKIP("giving a folder to another user needs root");
        Environment env;
        QTemporaryDir world;
        const QString cache = world.filePath("cache");
        env.unset("XDG_RUNTIME_DIR");
        // TMPDIR is world, so the check for qav20-* entries below sees any fallback into the
        // temporary folder.
        env.set("TMPDIR", world.path());
        env.set("XDG_CACHE_HOME", cache);
        const QString caption = QStringLiteral("QAV test caption");
        const QString folder = QFileInfo(ActivationServer::socketPath(caption)).path();
        QVERIFY2(folder.startsWith(cache + QLatin1Char('/')), qPrintable(folder));
        // socketPath may have made the private folder already; it is removed so each row can put
        // its own thing under that name.
        QVERIFY(QDir(folder).removeRecursively());

        const QByteArray native = QFile::encodeName(folder);
        if (what == QLatin1String("link")) {
            const QString target = world.filePath("private");
            QVERIFY(QDir().mkdir(target));
            QVERIFY(::chmod(QFile::encodeName(target).constData(), 0700) == 0);
            QVERIFY(QFile::link(target, folder));
        } else if (what == QLatin1String("file")) {
            QVERIFY(test::writeFile(folder, "x"));
        } else {
            QVERIFY(QDir().mkdir(folder));
            // The foreign row is first made 0777 and then set to 0700 with another owner, so only
            // the owner makes it unusable.
            QVERIFY(::chmod(native.constData(), what == QLatin1String("0711") ? 0711 : 0777) == 0);
            if (what == QLatin1String("foreign")) {
                QVERIFY(::chmod(native.constData(), 0700) == 0);
                QVERIFY(::chown(native.constData(), 65534, 65534) == 0);
            }
        }

        // An empty path means no usable socket folder was found.
        QCOMPARE(ActivationServer::socketPath(caption), QString());
        QVERIFY(QDir(world.path()).entryList({"qav20-*"}, QDir::AllEntries | QDir::System).isEmpty());
        ActivationServer server;
        // listen reports no other copy, so the program goes on, but it does not listen and cannot
        // be reached.
        QVERIFY(server.listen(caption)); // no other copy: the program runs on
        QVERIFY(!server.isListening());
        QVERIFY(!isProgramRunning(caption));
        QVERIFY(!ActivateWindow(caption));
        // The folder was left as it was.
        QFileInfo after(folder);
        // The folder is left alone: a link stays a link and nothing else becomes one.
        QCOMPARE(after.isSymLink(), what == QLatin1String("link"));
    }

    void reverseSearchExamples_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("part");
        QTest::addColumn<QVariant>("start");
        QTest::addColumn<int>("result");
        // The result is the 1-based position of the last match starting at or before start, or 0
        // when there is none. Worked: in C:\QAV\Familie.qav the backslashes lie at 3 and 7, giving
        // 7. In a\b\c they lie at 2 and 4, so start 3 gives 2, start 3.6 rounds to 4 and gives 4,
        // and start 99 gives 4. A non-numeric start is ignored (4), -1 gives 0, two empty strings
        // give 1, and case counts.
        QTest::newRow("path") << "C:\\QAV\\Familie.qav"
                              << "\\" << QVariant() << 7;
        QTest::newRow("bare name") << "Familie.qav"
                                   << "\\" << QVariant() << 0;
        QTest::newRow("with start") << "a\\b\\c"
                                    << "\\" << QVariant(3) << 2;
        QTest::newRow("start as text") << "a\\b\\c"
                                       << "\\" << QVariant("3") << 2;
        QTest::newRow("start not a number") << "a\\b\\c"
                                            << "\\" << QVariant("x") << 4;
        QTest::newRow("start rounds") << "a\\b\\c"
                                      << "\\" << QVariant(3.6) << 4;
        QTest::newRow("start past the end") << "a\\b\\c"
                                            << "\\" << QVariant(99) << 4;
        QTest::newRow("start negative") << "a\\b\\c"
                                        << "\\" << QVariant(-1) << 0;
        QTest::newRow("part longer") << "ab"
                                     << "abc" << QVariant() << 0;
        QTest::newRow("both empty") << ""
                                    << "" << QVariant() << 1;
        QTest::newRow("case matters") << "/Home/home"
                                      << "Home" << QVariant() << 2;
        QTest::newRow("slash path") << "/home/u/Familie.qav"
                                    << "/" << QVariant() << 8;
    }
    void reverseSearchExamples()
    {
        QFETCH(QString, text);
        QFETCH(QString, part);
        QFETCH(QVariant, start);
        // ScopedDialogs records every dialog; a normal search must show none.
        test::ScopedDialogs d;
        QTEST(ReverseSearch(text, part, start), "result");
        QVERIFY(d->records().isEmpty());
    }

    void reverseSearchFailureShowsFehler()
    {
        test::ScopedDialogs d;
        // A start of 1e30 makes the search fail: it returns 0 and shows one message, "fehler",
        // with an empty title.
        QCOMPARE(ReverseSearch("a\\b", "\\", QVariant("1e30")), 0);
        QCOMPARE(d->messages().size(), 1);
        QCOMPARE(d->messages().first().text, QString("fehler"));
        QCOMPARE(d->messages().first().title, QString());
    }

    void notFoundMessages()
    {
        QCOMPARE(QString(kNotFoundTitle), QString("QAV 2.0 - Programm nicht gefunden"));
        // The texts, including their line breaks and blanks, are compared in full.
        QCOMPARE(notFoundText(Program::Collector),
                 QString("Der 'Sammler' ist weder aktiv, noch wurde er gefunden.\n"
                         "Dieses Programm muss sich im Installationsverz. befinden !\n\n"
                         "Im Notfall den QAV 2.0 neu installieren."));
        QVERIFY(notFoundText(Program::Output).startsWith("Die Ausgabe wurde nicht gefunden.\n"));
        QCOMPARE(tipsMissingText(),
                 QString("Datei: QAV20tui.txt existiert nicht.\n\nInstallieren Sie bei Bedarf die Datei neu."));
    }

    void soundIsSilentAndPromptWithoutFileOrDevice()
    {
        QTemporaryDir dir;
        const QString wave = dir.filePath("kurz.wav");
        // silentWave(200) is read as lasting 200 ms; a missing file or one that is not a wave
        // gives -1.
        QVERIFY(test::writeFile(wave, test::silentWave(200)));
        QCOMPARE(waveDurationMs(wave), 200);
        QCOMPARE(waveDurationMs(dir.filePath("fehlt.wav")), -1);
        const QString notWave = dir.filePath("text.wav");
        QVERIFY(test::writeFile(notWave, "kein Klang"));
        QCOMPARE(waveDurationMs(notWave), -1);
        // These return (the test would hang otherwise): missing, broken, and a real file
        // on a machine that may have no audio device.
        PlayWaveSync(dir.filePath("fehlt.wav"));
        PlayWaveSync(notWave);
        PlayWaveSync(QString());
        PlayWaveSync(wave);
        PlayWaveAsync(wave);
        PlayWaveAsync(dir.filePath("fehlt.wav"));
    }
};

QTEST_MAIN(CompanionsTest)
#include "test_companions.moc"
