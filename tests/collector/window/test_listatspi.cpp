// The collector's list heard through the real accessibility bus, as a screen reader hears
// it: an accessibility bus of the test's own (at-spi-bus-launcher in the test's D-Bus
// session), a python3-pyatspi listener for focus events, the real collector with the
// sample collection on the X server, and the keys pressed with xdotool. Down from
// "Jürgen Weiß" names "Einzug Lindenstraße", End the last entry "Silvesterparty bei Kühns".

#include "testsupport.h"
#include "xdotool.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

using namespace qav;
using namespace qav::test;

namespace {

constexpr auto kBusLauncher = "/usr/libexec/at-spi-bus-launcher";

// A process ended (and waited for) when the test ends.
struct Started {
    QProcess process;
    ~Started()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(3000);
        }
    }
};

} // namespace

class ListAtspiTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void focusEventsNameTheEntry();

private:
    // The names of the focus events heard since the last call.
    QStringList heard(QProcess &listener)
    {
        m_pending += QString::fromUtf8(listener.readAllStandardOutput());
        QStringList names;
        while (m_pending.contains(QLatin1Char('\n'))) {
            const QString line = m_pending.section(QLatin1Char('\n'), 0, 0);
            m_pending.remove(0, line.size() + 1);
            if (line.startsWith(QLatin1String("focused\t")))
                names << line.section(QLatin1Char('\t'), 1, 1);
        }
        return names;
    }
    // The focus events after `key`, once the last one names `expected` (bounded wait).
    QStringList press(QProcess &listener, const QString &window, const char *key, const QString &expected)
    {
        xdotool({"key", "--window", window, QString::fromLatin1(key)});
        QStringList names;
        for (int i = 0; i < 100 && (names.isEmpty() || names.constLast() != expected); ++i) {
            listener.waitForReadyRead(100);
            names += heard(listener);
        }
        return names;
    }
    QString m_pending;
};

void ListAtspiTest::focusEventsNameTheEntry()
{
    if (qEnvironmentVariable("QT_QPA_PLATFORM") != QLatin1String("xcb") || qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs a real X server and a D-Bus session (the x11 variant of this test has both)");
    if (!QFile::exists(QString::fromLatin1(kBusLauncher)) || QDBusConnection::sessionBus().interface() == nullptr)
        QSKIP("no accessibility bus launcher or no D-Bus session");

    // The accessibility bus of this session.
    Started bus;
    bus.process.start(QString::fromLatin1(kBusLauncher), {QStringLiteral("--launch-immediately")});
    QVERIFY(bus.process.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(
        QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.a11y.Bus")).value(), 10000);

    // The listener, registered before the program starts (the bridge sends only what a
    // listener asked for, and asks when it starts).
    Started listener;
    QProcessEnvironment env = environment({{QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8")}});
    listener.process.setProcessEnvironment(env);
    // Debian's python3, which python3-pyatspi belongs to.
    listener.process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    listener.process.start(
        QStringLiteral("/usr/bin/python3"),
        {QDir(sourceDir()).filePath(QStringLiteral("tests/collector/window/atspi_focus.py")), QStringLiteral("100")});
    QVERIFY(listener.process.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(listener.process.canReadLine() || listener.process.state() != QProcess::Running, 20000);
    QCOMPARE(listener.process.readLine().trimmed(), QByteArray("READY"));

    // The real collector with the sample collection.
    InstallDir install;
    install.addReal(Program::Collector);
    const QString sample = install.filePath(QStringLiteral("Jahrestage.qav"));
    QVERIFY(QFile::copy(QDir(sourceDir()).filePath(QStringLiteral("examples/Jahrestage.qav")), sample));
    Started collector;
    collector.process.setProcessEnvironment(
        environment({{QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1")},
                     {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")}}));
    collector.process.setWorkingDirectory(install.path());
    collector.process.start(install.filePath(programFileName(Program::Collector)), {sample});
    QVERIFY(collector.process.waitForStarted(5000));
    const QString window = collectorWindow(60000);
    QVERIFY2(!window.isEmpty(), "the collector's window did not show");
    // The keyboard to the window (no window manager: the input focus is set directly); the
    // list has the window's focus from the start.
    xdotool({"windowfocus", "--sync", window});
    QTest::qWait(1500); // the first activation reads the collection

    // Home makes the first entry current (it may be already), Down the second: "Jürgen Weiß".
    press(listener.process, window, "Home", QStringLiteral("Onkel Heinz"));
    const QStringList second = press(listener.process, window, "Down", QStringLiteral("Jürgen Weiß"));
    QVERIFY2(!second.isEmpty(), "no focus event heard");
    QCOMPARE(second.constLast(), QStringLiteral("Jürgen Weiß"));
    // Each key is heard once or more, and only as the entry it made current.
    for (const auto &[key, entry] : {std::pair{"Down", QStringLiteral("Einzug Lindenstraße")},
                                     std::pair{"End", QStringLiteral("Silvesterparty bei Kühns")}}) {
        const QStringList names = press(listener.process, window, key, entry);
        QVERIFY2(!names.isEmpty() && names.count(entry) == names.size(),
                 qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(key), names.join(QStringLiteral(" | ")))));
    }
}

QTEST_GUILESS_MAIN(ListAtspiTest)
#include "test_listatspi.moc"
