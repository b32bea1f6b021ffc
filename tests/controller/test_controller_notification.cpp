// The real controller reporting a hit as a desktop notification: a private session bus,
// a stand-in notification service in this process that records each Notify call and
// answers with a click or a close, and a stand-in output that records its start.
#include "core/companions.h"
#include "core/settings.h"
#include "testsupport.h"
#include "xdesktop.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace qav;

namespace {

// The service name and object path on which the controller's Notify call is expected; the signals
// emitted by NotificationStandIn use the same two values as interface and path.
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// One recorded Notify call, with its eight arguments in the order they arrive, so each test can
// compare any of them after the controller has run.
struct NotifyCall {
    QString appName;
    uint replaces = 0;
    QString icon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    int timeout = 0;
};

// Stands in for the desktop's notification service: it offers actions and records every
// call; the test then clicks or closes the notification.
class NotificationStandIn : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // The connection is kept so that signals go out on the same bus connection that owns the
    // service name, which is where a client watching the name would expect them.
    explicit NotificationStandIn(QDBusConnection bus) : m_bus(std::move(bus)) {}
    // Appended by Notify in arrival order, so the first call's index 0 pairs with the id 41 that
    // Notify returned for it.
    QList<NotifyCall> calls;
    QList<uint> closed; // by CloseNotification

    // Emits the ActionInvoked signal with the notification id and the action key, as if the user
    // had clicked the bubble or a button.
    void invoke(uint id, const QString &key) { emitSignal(QStringLiteral("ActionInvoked"), {id, key}); }
    // Emits NotificationClosed; the tests pass reason 1 for an expired bubble and 2 for one
    // dismissed by the user.
    void close(uint id, uint reason) { emitSignal(QStringLiteral("NotificationClosed"), {id, reason}); }

public Q_SLOTS:
    // Reports support for actions and body text; without the actions entry a client could treat
    // the server as unable to show buttons.
    QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }
    // Records the call and returns a fresh id: the first call returns 1 + 40 = 41, the second 42.
    // The tests hard-code 41 for that reason.
    uint Notify(const QString &appName, uint replaces, const QString &icon, const QString &summary, const QString &body,
                const QStringList &actions, const QVariantMap &hints, int timeout)
    {
        calls.append({appName, replaces, icon, summary, body, actions, hints, timeout});
        return uint(calls.size() + 40);
    }
    // Only records the id, so a test can check whether the controller took its bubble back after
    // an action.
    void CloseNotification(uint id) { closed.append(id); }
    // QtDBus turns the non-const reference parameters into extra reply values, so a caller gets
    // four strings: the return value first, then vendor, version and protocol version.
    QString GetServerInformation(QString &vendor, QString &version, QString &protocolVersion)
    {
        vendor = QStringLiteral("test");
        version = QStringLiteral("1");
        protocolVersion = QStringLiteral("1.2");
        return QStringLiteral("stand-in");
    }

private:
    // Builds a broadcast signal, not a method call, so every listener on the bus receives it.
    void emitSignal(const QString &name, const QVariantList &arguments)
    {
        QDBusMessage signal = QDBusMessage::createSignal(kPath, kService, name);
        signal.setArguments(arguments);
        m_bus.send(signal);
    }
    QDBusConnection m_bus;
};

// A session bus of the test alone: no service is started on demand, so nothing answers
// for notifications unless the test registers its stand-in.
struct PrivateBus {
    // Holds both the bus configuration and the listening socket; both vanish with the object.
    QTemporaryDir dir;
    QProcess daemon;
    QString address;

    // Returns false if the config cannot be written, the daemon does not start within 5 s, or no
    // address appears on its output.
    bool start()
    {
        const QString config = dir.filePath(QStringLiteral("bus.conf"));
        // The daemon listens in a fresh socket directory inside the temporary dir, and its policy
        // lets any connection own any name and send anywhere, so the test can claim the
        // notification name.
        const QByteArray text = "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                "<busconfig><type>session</type><listen>unix:dir=" +
                                QFile::encodeName(dir.path()) +
                                "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                "<allow own=\"*\"/></policy></busconfig>\n";
        if (!test::writeFile(config, text))
            return false;
        // With --nofork the daemon stays the child that QProcess controls, and --print-address
        // makes it write its connection address as one line on standard output.
        daemon.start(
            QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")),
            {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (!daemon.waitForStarted(5000))
            return false;
        QDeadlineTimer ready(10000);
        QByteArray line;
        // Output can arrive in pieces, so reading continues until a full line is seen, the 10 s
        // deadline passes or the daemon exits; each wait is capped at 200 ms so these checks run
        // often.
        while (!line.contains('\n') && !ready.hasExpired() && daemon.state() == QProcess::Running) {
            daemon.waitForReadyRead(200);
            line += daemon.readAllStandardOutput();
        }
        // Trimming drops the trailing newline; an empty result means the daemon never printed an
        // address, and start() then fails.
        address = QString::fromUtf8(line.trimmed());
        return !address.isEmpty();
    }
    // The named connection "test" is dropped before the daemon is killed, so no open connection is
    // left pointing at a dead bus.
    ~PrivateBus()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("test"));
        daemon.kill();
        daemon.waitForFinished(3000);
    }
};

// An entry whose anniversary lies `offset` days after today (the child uses the real clock).
QByteArray entryIn(const QString &name, int offset)
{
    // Only day and month come from the shifted date; the year is fixed at 1950. If today plus the
    // offset were 5 March, the date text would be "05.03.1950", padded to two digits by the '0'
    // fill.
    const QDate d = QDate::currentDate().addDays(offset);
    return test::line(
        name,
        QStringLiteral("%1.%2.1950").arg(d.day(), 2, 10, QLatin1Char('0')).arg(d.month(), 2, 10, QLatin1Char('0')));
}

// Writes one key of the Browser section and fails the check if the write is refused.
void browser(const char *key, const QString &value)
{
    QVERIFY(WriteSetting(QLatin1String(section::Browser), QLatin1String(key), value));
}

} // namespace

class TestControllerNotification : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Every test here needs its own bus daemon, so all of them are skipped when the executable
        // cannot be found.
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            QSKIP("dbus-daemon is not installed (scripts/setup.sh installs it)");
    }
    // Clears the settings before each test and each data row, so a Treffermeldung written by one
    // row never leaks into the next.
    void init() { test::clearSettings(); }

    // How a hit is reported, by the setting, with and without a service that answers.
    void hitReport_data()
    {
        QTest::addColumn<QString>("report");  // Treffermeldung; empty: never written
        QTest::addColumn<QString>("service"); // "standin", "none" (a bus without it), "nobus"
        QTest::addColumn<QString>("answer");  // what the user does with the notification
        QTest::addColumn<bool>("notified");
        QTest::addColumn<bool>("startedAtOnce");
        QTest::addColumn<bool>("startedByAnswer");

        // Leaving the setting unwritten must behave like "0": the output opens at once and no
        // Notify call is made.
        QTest::newRow("designed: window, never written") << ""
                                                         << "standin"
                                                         << "" << false << true << false;
        QTest::newRow("window") << "0"
                                << "standin"
                                << "" << false << true << false;
        // With "1" the controller notifies only, and the output starts after a click, after the
        // Anzeigen button, after expiry or after the service leaves, but not when the user closes
        // the bubble.
        QTest::newRow("notification, click on it") << "1"
                                                   << "standin"
                                                   << "default" << true << false << true;
        QTest::newRow("notification, button Anzeigen") << "1"
                                                       << "standin"
                                                       << "anzeigen" << true << false << true;
        QTest::newRow("notification, closed") << "1"
                                              << "standin"
                                              << "close" << true << false << false;
        QTest::newRow("notification, expired: window") << "1"
                                                       << "standin"
                                                       << "expire" << true << false << true;
        QTest::newRow("notification, service leaves: window") << "1"
                                                              << "standin"
                                                              << "leave" << true << false << true;
        QTest::newRow("notification, no service: window") << "1"
                                                          << "none"
                                                          << "" << false << true << false;
        QTest::newRow("notification, no bus: window") << "1"
                                                      << "nobus"
                                                      << "" << false << true << false;
        // With "2" the output has already started at once, so no answer leads to a second start.
        QTest::newRow("both, closed") << "2"
                                      << "standin"
                                      << "close" << true << true << false;
        QTest::newRow("both, expired") << "2"
                                       << "standin"
                                       << "expire" << true << true << false;
        QTest::newRow("both, service leaves") << "2"
                                              << "standin"
                                              << "leave" << true << true << false;
        QTest::newRow("both, no service: window") << "2"
                                                  << "none"
                                                  << "" << false << true << false;
    }
    void hitReport()
    {
        QFETCH(QString, report);
        QFETCH(QString, service);
        QFETCH(QString, answer);
        QFETCH(bool, notified);
        QFETCH(bool, startedAtOnce);
        QFETCH(bool, startedByAnswer);

        PrivateBus bus;
        // Used only by the nobus rows: the address names a socket that was never created in the
        // bus directory, so the controller cannot reach any session bus.
        QString address = QStringLiteral("unix:path=") + bus.dir.filePath(QStringLiteral("no-bus-here"));
        // Stays null unless the row uses the standin service; it is only dereferenced where
        // `notified` is true, and every such row registers it.
        std::unique_ptr<NotificationStandIn> standIn;
        if (service != QLatin1String("nobus")) {
            QVERIFY(bus.start());
            address = bus.address;
            // The connection is named "test" so that the answer step can find it again by name and
            // PrivateBus can disconnect it.
            QDBusConnection connection = QDBusConnection::connectToBus(bus.address, QStringLiteral("test"));
            QVERIFY(connection.isConnected());
            if (service == QLatin1String("standin")) {
                standIn = std::make_unique<NotificationStandIn>(connection);
                // ExportAllSlots publishes the public slots as bus methods; the object and then
                // the name are registered before the controller starts, so its first call finds
                // them.
                QVERIFY(connection.registerObject(kPath, standIn.get(), QDBusConnection::ExportAllSlots));
                QVERIFY(connection.registerService(kService));
            }
        }

        test::InstallDir install;
        const QString controller = install.addReal(Program::Controller);
        install.addStandIn(Program::Output);
        QTemporaryDir data;
        const QString collection = data.filePath(QStringLiteral("Jahrestage.qav"));
        // Three entries 20, 2 and 0 days ahead: Bernd (0) and Anna (2) are expected in the body,
        // nearest first, and Clara (20) is left out.
        QVERIFY(
            test::writeCollection(collection, {entryIn(QStringLiteral("Clara"), 20), entryIn(QStringLiteral("Anna"), 2),
                                               entryIn(QStringLiteral("Bernd"), 0)}));
        browser(key::Standardsammlung, collection);
        browser(key::Leerlauftest, QStringLiteral("1"));
        browser(key::LeerlauftestSA, QStringLiteral("0"));
        browser(key::ShowLLT, QStringLiteral("0"));
        browser(key::Sound, QStringLiteral("0"));
        if (!report.isEmpty())
            browser(key::Treffermeldung, report);
        // The dialog script is empty; the log written next to it is checked at the end.
        const QString script = data.filePath(QStringLiteral("dialogs.txt"));
        QVERIFY(test::writeFile(script, ""));

        QProcess process;
        // The bus address is passed only through the child's environment, so the controller talks
        // to the private bus and never to the user's own.
        process.setProcessEnvironment(test::environment(
            {{QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address}, {QStringLiteral("QAV_DIALOG_SCRIPT"), script}}));
        process.start(controller, {});
        QVERIFY(process.waitForStarted());

        if (notified) {
            // Waits up to 20 s for exactly one Notify call; the checks below read that first call.
            QTRY_COMPARE_WITH_TIMEOUT(standIn->calls.size(), 1, 20000);
            const NotifyCall &call = standIn->calls.constFirst();
            QCOMPARE(call.summary, QStringLiteral("2 Jahrestage in den nächsten 7 Tagen"));
            QCOMPARE(call.body, QStringLiteral("Bernd, Anna")); // the nearest first
            QCOMPARE(call.icon, QStringLiteral("qavimor"));
            QCOMPARE(call.hints.value(QStringLiteral("desktop-entry")).toString(),
                     QStringLiteral("qavimor-qav_output"));
            QCOMPARE(call.appName, QStringLiteral("Qavimor 2.0"));
            // A click on it and one button or menu line, not the same label twice.
            QCOMPARE(call.actions, (QStringList{QStringLiteral("default"), QStringLiteral("Anzeigen")}));
            QCOMPARE(call.replaces, 0u);
            // Kept on screen until the user acts.
            QCOMPARE(call.timeout, 0);
            QCOMPARE(call.hints.value(QStringLiteral("resident")).toBool(), true);
            QCOMPARE(call.hints.value(QStringLiteral("urgency")).toInt(), 2);
        }
        // In window and both rows the output must start before any answer is given.
        if (startedAtOnce)
            QVERIFY(install.waitForStarts(1, 15000));
        if (!answer.isEmpty()) {
            // The controller waits for the answer: the output has not started (again).
            QTest::qWait(700);
            QCOMPARE(process.state(), QProcess::Running);
            QCOMPARE(install.standInStarts().size(), startedAtOnce ? 1 : 0);
            // The id that the first Notify call returned (1 + 40).
            const uint id = 41;
            if (answer == QLatin1String("close"))
                standIn->close(id, 2); // dismissed by the user
            else if (answer == QLatin1String("expire"))
                standIn->close(id, 1);
            else if (answer == QLatin1String("leave")) // the daemon ends without a word
                QVERIFY(QDBusConnection(QStringLiteral("test")).unregisterService(kService));
            else
                standIn->invoke(id, answer);
        }
        // Every row expects a clean exit with code 0 within 20 s, after the answer or, without
        // one, on its own.
        QTRY_COMPARE_WITH_TIMEOUT(process.state(), QProcess::NotRunning, 20000);
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        // When no start is expected after the answer, a short wait still gives a late start the
        // chance to show up in the count below.
        if (startedByAnswer)
            QVERIFY(install.waitForStarts(1, 5000));
        else
            QTest::qWait(300);
        const QList<QJsonObject> starts = install.standInStarts();
        // The output starts at most once, whichever way it was triggered, and each start must be
        // of the output program.
        QCOMPARE(starts.size(), (startedAtOnce || startedByAnswer) ? 1 : 0);
        for (const QJsonObject &s : starts)
            QCOMPARE(s.value(QLatin1String("program")).toString(), programFileName(Program::Output));
        // A registered service that was not meant to be used must never have received a Notify
        // call.
        if (standIn && !notified)
            QCOMPARE(standIn->calls.size(), 0);
        // After an action the controller takes its bubble back; one closed or gone is left.
        const bool acted = answer == QLatin1String("default") || answer == QLatin1String("anzeigen");
        // Only a click or the Anzeigen action makes the controller call CloseNotification, with id
        // 41; after a close, an expiry or a departed service the list stays empty.
        if (standIn)
            QCOMPARE(standIn->closed, acted ? QList<uint>{41} : QList<uint>{});
        // Requires an empty log, so no dialog entry was recorded in any row.
        QVERIFY(test::readJsonLines(script + QStringLiteral(".log")).isEmpty());
    }

    // With both, the output opens at once; a click on the notification later brings that
    // output to the front instead of starting another.
    void bothRaisesTheRunningOutput()
    {
        PrivateBus bus;
        // Unlike hitReport, this test always has a bus and a registered service.
        QVERIFY(bus.start());
        QDBusConnection connection = QDBusConnection::connectToBus(bus.address, QStringLiteral("test"));
        NotificationStandIn standIn(connection);
        QVERIFY(connection.registerObject(kPath, &standIn, QDBusConnection::ExportAllSlots));
        QVERIFY(connection.registerService(kService));

        test::InstallDir install;
        const QString controller = install.addReal(Program::Controller);
        install.addStandIn(Program::Output);
        QTemporaryDir data;
        const QString collection = data.filePath(QStringLiteral("Jahrestage.qav"));
        QVERIFY(test::writeCollection(collection, {entryIn(QStringLiteral("Anna"), 1)}));
        browser(key::Standardsammlung, collection);
        browser(key::Leerlauftest, QStringLiteral("1"));
        browser(key::LeerlauftestSA, QStringLiteral("0"));
        browser(key::Basisvorschau, QStringLiteral("3"));
        browser(key::Sound, QStringLiteral("0"));
        browser(key::Treffermeldung, QStringLiteral("2"));

        QProcess process;
        process.setProcessEnvironment(
            test::environment({{QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address},
                               {QStringLiteral("QAV_STANDIN_SECONDS"), QStringLiteral("20")}}));
        process.start(controller, {});
        QVERIFY(process.waitForStarted());
        // The notification arrives first; the checks after it then confirm that the output is also
        // started and shows its caption while the controller still waits for an answer.
        QTRY_COMPARE_WITH_TIMEOUT(standIn.calls.size(), 1, 20000);
        QCOMPARE(standIn.calls.constFirst().summary, QStringLiteral("1 Jahrestag in den nächsten 3 Tagen"));
        QCOMPARE(standIn.calls.constFirst().body, QStringLiteral("Anna"));
        QVERIFY(install.waitForStarts(1, 15000));
        // Polls by caption, so the output is not just started but showing its window before the
        // click is sent.
        QTRY_VERIFY_WITH_TIMEOUT(isProgramRunning(programCaption(Program::Output)), 10000);
        QCOMPARE(process.state(), QProcess::Running);
        // While it waits, its status window is gone, and so is the answer to its caption: a
        // new check may start meanwhile.
        QTRY_VERIFY_WITH_TIMEOUT(!isProgramRunning(programCaption(Program::Controller)), 10000);

        // Clicks the bubble with the id from the first Notify call. The checks below require a
        // clean exit, still just one start, the bubble taken back and an activate event from the
        // running output.
        standIn.invoke(41, QStringLiteral("default"));
        QTRY_COMPARE_WITH_TIMEOUT(process.state(), QProcess::NotRunning, 20000);
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(install.standInStarts().size(), 1);
        QCOMPARE(standIn.closed, QList<uint>{41});
        bool activated = false;
        // Any event named activate counts; its position among the events does not matter.
        for (const QJsonObject &e : install.standInEvents())
            activated = activated || e.value(QLatin1String("event")).toString() == QLatin1String("activate");
        QVERIFY(activated);
    }

    // The real dunst of the desktop on an X server of the test's own, with a default time-out
    // of 2 s for every urgency: a plain notification goes after it, the reminder stays until
    // dunstctl takes its action, which starts the output once and takes the bubble away.
    void realDunst()
    {
        // All three programs are needed: the daemon, its control tool and a plain client for the
        // probe.
        const QString dunst = QStandardPaths::findExecutable(QStringLiteral("dunst"));
        const QString dunstctl = QStandardPaths::findExecutable(QStringLiteral("dunstctl"));
        const QString notifySend = QStandardPaths::findExecutable(QStringLiteral("notify-send"));
        if (dunst.isEmpty() || dunstctl.isEmpty() || notifySend.isEmpty())
            QSKIP("dunst or notify-send is not installed (scripts/setup.sh installs them)");
        PrivateBus bus;
        QVERIFY(bus.start());
        test::XDesktop desktop;
        // An empty string means the X server started; anything else is the reason the test is
        // skipped.
        const QString failed = desktop.start();
        if (!failed.isEmpty())
            QSKIP(qPrintable(failed));
        QList<std::pair<QString, QString>> env = desktop.env();
        env.append({QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address});
        QTemporaryDir data;
        const QString rc = data.filePath(QStringLiteral("dunstrc"));
        // Sets a 2 s time-out for every urgency, so any bubble that does not persist is gone well
        // before the 4.5 s check below.
        QVERIFY(test::writeFile(rc, "[global]\n    font = DejaVu Sans 9\n"
                                    "[urgency_low]\n    timeout = 2\n"
                                    "[urgency_normal]\n    timeout = 2\n"
                                    "[urgency_critical]\n    timeout = 2\n"));
        test::Child daemon;
        daemon.process->setProcessEnvironment(test::environment(env));
        daemon.process->start(dunst, {QStringLiteral("-config"), rc});
        QVERIFY(daemon.process->waitForStarted());
        // Runs dunstctl against the same bus and display and returns its trimmed output, for
        // example "1" from count displayed.
        const auto ctl = [&](const QStringList &args) {
            QProcess p;
            p.setProcessEnvironment(test::environment(env));
            p.start(dunstctl, args);
            p.waitForFinished(10000);
            return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        };
        const auto displayed = [&] { return ctl({QStringLiteral("count"), QStringLiteral("displayed")}); };
        // Polls until dunstctl gets the answer "false", which shows the daemon is up and answering
        // on the private bus.
        QTRY_COMPARE_WITH_TIMEOUT(ctl({QStringLiteral("is-paused")}), QStringLiteral("false"), 15000);

        // The daemon's own time-out, as a notification without a time of its own gets it.
        QProcess probe;
        probe.setProcessEnvironment(test::environment(env));
        // A notification with no time-out of its own must appear and then disappear, which shows
        // that the 2 s setting is in effect.
        probe.start(notifySend, {QStringLiteral("Probe")});
        QVERIFY(probe.waitForFinished(10000));
        QTRY_COMPARE_WITH_TIMEOUT(displayed(), QStringLiteral("1"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(displayed(), QStringLiteral("0"), 10000);

        test::InstallDir install;
        const QString controller = install.addReal(Program::Controller);
        install.addStandIn(Program::Output);
        const QString collection = data.filePath(QStringLiteral("Jahrestage.qav"));
        QVERIFY(test::writeCollection(collection, {entryIn(QStringLiteral("Anna"), 1)}));
        browser(key::Standardsammlung, collection);
        browser(key::Leerlauftest, QStringLiteral("1"));
        browser(key::LeerlauftestSA, QStringLiteral("0"));
        browser(key::ShowLLT, QStringLiteral("0"));
        browser(key::Sound, QStringLiteral("0"));
        browser(key::Treffermeldung, QStringLiteral("1"));
        QProcess process;
        process.setProcessEnvironment(test::environment(env));
        process.start(controller, {});
        QVERIFY(process.waitForStarted());
        // The controller's notification is the only bubble shown once the count reaches 1.
        QTRY_COMPARE_WITH_TIMEOUT(displayed(), QStringLiteral("1"), 20000);
        // A screenshot of the whole X screen is saved only when the variable names a directory.
        if (const QString dir = qEnvironmentVariable("QAV_SCREENSHOT_DIR"); !dir.isEmpty())
            QProcess::execute(QStringLiteral("import"),
                              {QStringLiteral("-display"), desktop.display, QStringLiteral("-window"),
                               QStringLiteral("root"), dir + QStringLiteral("/dunst.png")});
        // Twice the daemon's time-out later the reminder is still there, and nothing started.
        QTest::qWait(4500);
        QCOMPARE(displayed(), QStringLiteral("1"));
        QCOMPARE(process.state(), QProcess::Running);
        QCOMPARE(install.standInStarts().size(), 0);

        // Asks dunst to take the first action of the bubble shown; the controller must then exit
        // cleanly and start the output.
        ctl({QStringLiteral("action"), QStringLiteral("0")});
        QTRY_COMPARE_WITH_TIMEOUT(process.state(), QProcess::NotRunning, 20000);
        QCOMPARE(process.exitCode(), 0);
        QVERIFY(install.waitForStarts(1, 10000));
        // The bubble must leave the screen once the action is taken.
        QTRY_COMPARE_WITH_TIMEOUT(displayed(), QStringLiteral("0"), 10000);
        // A further half second with still one start rules out a second, later start of the
        // output.
        QTest::qWait(500);
        QCOMPARE(install.standInStarts().size(), 1);
    }
};

// Runs the tests without a GUI application object; the controller and output run as separate
// processes.
QTEST_GUILESS_MAIN(TestControllerNotification)
#include "test_controller_notification.moc"
