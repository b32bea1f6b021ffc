// The programs on sway, a tiling Wayland compositor, with swaybar's tray: Debian's sway,
// headless and without input devices, started by the test (tests/support/sway.h). Keys come
// from wtype's virtual keyboard; swaybar's calls on a click into the tray are sent as it
// sends them (gdbus). sway has no pointer here, so the menu's mouse side is not driven.
#include "core/companions.h"
#include "sway.h"
#include "testsupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <functional>

using namespace qav;
using namespace qav::test;

namespace {

// Generous: the tests run beside other builds on a busy machine; every wait polls.
constexpr int kWaitMs = 30000;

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
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished();
        }
    }
};

void start(Running &r, Program p, const Sway &sway, const QList<std::pair<QString, QString>> &extra = {})
{
    QProcessEnvironment env = sway.client();
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.multimedia*=false;qav.activation.debug=true"));
    for (const auto &[name, value] : extra)
        env.insert(name, value);
    r.process.setProcessEnvironment(env);
    r.process.setProcessChannelMode(QProcess::MergedChannels);
    r.process.setWorkingDirectory(QDir::homePath());
    boundMemory(r.process);
    r.process.start(QDir(binDir()).filePath(programFileName(p)));
}

// The windows of `program` in sway's tree.
QList<Sway::View> windowsOf(const Sway &sway, Program program)
{
    QList<Sway::View> found;
    for (const Sway::View &v : sway.views())
        if (v.appId == QString::fromLatin1(programInfo(program).desktopEntry))
            found << v;
    return found;
}

QString describe(const QList<Sway::View> &views)
{
    QStringList parts;
    for (const Sway::View &v : views)
        parts << QStringLiteral("\"%1\" %2x%3%4%5%6")
                     .arg(v.name)
                     .arg(v.rect.width())
                     .arg(v.rect.height())
                     .arg(v.floating ? QStringLiteral(" floating") : QStringLiteral(" tiled"),
                          v.focused ? QStringLiteral(" focused") : QString(),
                          v.urgent ? QStringLiteral(" urgent") : QString());
    return parts.join(QStringLiteral(", "));
}

// Polls until `holds` or the deadline; false then.
bool waitFor(const std::function<bool()> &holds, int ms = kWaitMs)
{
    const QDeadlineTimer deadline(ms);
    while (!holds()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(100);
    }
    return true;
}

// How many pixels of two screenshots differ (every second row and column, counted four
// times); all of them where the sizes differ.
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

// Every window of the resident small and floating: a menu, never a tiled window.
bool smallAndFloating(const QList<Sway::View> &views)
{
    for (const Sway::View &v : views)
        if (!v.floating || v.rect.width() > 600 || v.rect.height() > 600)
            return false;
    return true;
}

} // namespace

class SwayProgramsTest : public QObject {
    Q_OBJECT
    QString m_shots;

    void keep(const QImage &shot, const QString &name)
    {
        if (!m_shots.isEmpty() && !shot.isNull())
            shot.save(QDir(m_shots).filePath(name + QStringLiteral(".png")));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Where the screenshots are kept to be looked at.
        m_shots = qEnvironmentVariable("QAV_SCREENSHOT_DIR");
        if (!m_shots.isEmpty())
            QDir().mkpath(m_shots);
    }

    void init() { clearSettings(); }

    // swaybar's right click (ContextMenu) and left click (Activate) open the resident's menu
    // as a menu: the first time, before the program had any input, as a small floating
    // window; once it had input, as a popup of a tiny floating window of its own. Either
    // works by keys, goes when done or when another window takes the focus; nothing covers
    // the screen.
    void trayMenuFromSwaybar()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("weston-flower")).isEmpty())
            QSKIP("weston-flower (the other window) is not installed; scripts/setup.sh installs weston");
        Sway sway;
        const QString why = sway.start();
        QVERIFY2(why.isEmpty(), qPrintable(why));
        Running resident;
        start(resident, Program::Tray, sway);
        QVERIFY2(resident.process.waitForStarted(kWaitMs), qPrintable(resident.process.errorString()));
        QStringList items;
        QVERIFY2(waitFor([&] { return !(items = sway.trayItems()).isEmpty(); }), resident.read().constData());
        const qsizetype slash = items.first().indexOf(QLatin1Char('/'));
        const QString service = items.first().left(slash);
        const QString path = items.first().mid(slash);
        const auto click = [&](const char *method) {
            return !sway.runClient(QStringLiteral("gdbus"),
                                   {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                                    service, QStringLiteral("--object-path"), path, QStringLiteral("--method"),
                                    QStringLiteral("org.kde.StatusNotifierItem.") + QLatin1String(method),
                                    QStringLiteral("1260"), QStringLiteral("12")})
                        .isNull();
        };
        QVERIFY(windowsOf(sway, Program::Tray).isEmpty());

        // A right click on the icon: the menu, small and floating.
        QVERIFY(click("ContextMenu"));
        QVERIFY2(waitFor([&] {
                     const QList<Sway::View> w = windowsOf(sway, Program::Tray);
                     return w.size() == 2 && smallAndFloating(w);
                 }),
                 qPrintable(describe(windowsOf(sway, Program::Tray)) + QString::fromUtf8(resident.read())));
        QTest::qWait(300);
        keep(sway.screenshot(), QStringLiteral("sway-tray-menu-window"));
        QVERIFY2(smallAndFloating(windowsOf(sway, Program::Tray)),
                 qPrintable(describe(windowsOf(sway, Program::Tray))));
        // Escape closes it, and the window it opened from goes with it.
        QVERIFY(sway.keys({QStringLiteral("-k"), QStringLiteral("Escape")}));
        QVERIFY2(waitFor([&] { return windowsOf(sway, Program::Tray).isEmpty(); }),
                 qPrintable(describe(windowsOf(sway, Program::Tray))));

        // From now on the menu is a popup (seen on the screen, not a window in the tree) of
        // the one tiny floating window.
        const auto popupOpens = [&](const char *method, const QString &name) {
            const QImage before = sway.screenshot();
            if (before.isNull() || !click(method))
                return false;
            QImage shot;
            const bool open = waitFor([&] {
                const QList<Sway::View> w = windowsOf(sway, Program::Tray);
                if (w.size() != 1 || !smallAndFloating(w) || w.first().rect.width() > 10)
                    return false;
                shot = sway.screenshot();
                return differingPixels(shot, before) > 20000; // a menu of ten lines
            });
            keep(shot, name);
            return open;
        };
        // A left click; another window taking the focus closes the menu.
        QVERIFY2(popupOpens("Activate", QStringLiteral("sway-tray-menu-popup")),
                 qPrintable(describe(windowsOf(sway, Program::Tray)) + QString::fromUtf8(resident.read())));
        Running other;
        other.process.setProcessEnvironment(sway.client());
        other.process.start(QStringLiteral("weston-flower"), {});
        QVERIFY2(waitFor([&] { return windowsOf(sway, Program::Tray).isEmpty(); }), qPrintable(describe(sway.views())));

        // A right click again, and a choice by keys.
        QVERIFY2(popupOpens("ContextMenu", QStringLiteral("sway-tray-menu-popup-again")),
                 qPrintable(describe(windowsOf(sway, Program::Tray)) + QString::fromUtf8(resident.read())));
        // Up three times from the end: "Informationen", whose window opens.
        QVERIFY(
            sway.keys({QStringLiteral("-k"), QStringLiteral("Up"), QStringLiteral("-k"), QStringLiteral("Up"),
                       QStringLiteral("-k"), QStringLiteral("Up"), QStringLiteral("-k"), QStringLiteral("Return")}));
        QVERIFY2(waitFor([&] {
                     const QList<Sway::View> w = windowsOf(sway, Program::Tray);
                     return w.size() == 1 && w.first().name == programCaption(Program::Tray) &&
                            w.first().rect.width() > 100;
                 }),
                 qPrintable(describe(windowsOf(sway, Program::Tray)) + QString::fromUtf8(resident.read())));
        QTest::qWait(300);
        keep(sway.screenshot(), QStringLiteral("sway-tray-info-from-menu"));
        QVERIFY(resident.process.state() == QProcess::Running);
    }

    // A second start of the control centre reaches the first, which asks sway to activate
    // it (xdg_activation_v1): with the launch token the second start was given, else with a
    // token of its own. By sway's default the window is then marked urgent; with
    // "focus_on_window_activation smart" it takes the focus. A launch token sway does not
    // know is followed by one of the program's own.
    void secondStartOfTheCentre_data()
    {
        QTest::addColumn<QString>("policy");
        QTest::addColumn<QString>("token"); // "launcher", "none" or a token sway never gave
        QTest::addColumn<bool>("focused");
        QTest::addColumn<QByteArray>("asked");
        QTest::newRow("own token, urgent") << QString() << "none" << false << QByteArray("with a token of its own");
        QTest::newRow("own token, smart") << "smart"
                                          << "none" << true << QByteArray("with a token of its own");
        QTest::newRow("launch token, smart") << "smart"
                                             << "launcher" << true << QByteArray("with the launch token");
        QTest::newRow("unknown launch token, smart")
            << "smart"
            << "qavtest-unknown" << true << QByteArray("with the launch token");
    }
    void secondStartOfTheCentre()
    {
        QFETCH(QString, policy);
        QFETCH(QString, token);
        QFETCH(bool, focused);
        QFETCH(QByteArray, asked);
        if (QStandardPaths::findExecutable(QStringLiteral("weston-flower")).isEmpty())
            QSKIP("weston-flower (the other window) is not installed; scripts/setup.sh installs weston");
        Sway sway;
        const QString why = sway.start(
            policy.isEmpty() ? QStringList() : QStringList{QStringLiteral("focus_on_window_activation ") + policy});
        QVERIFY2(why.isEmpty(), qPrintable(why));

        const QString caption = programCaption(Program::Centre);
        Running first;
        start(first, Program::Centre, sway);
        QVERIFY(first.process.waitForStarted(kWaitMs));
        QVERIFY2(waitFor([&] {
                     const QList<Sway::View> w = windowsOf(sway, Program::Centre);
                     return isProgramRunning(caption) && w.size() == 1 && w.first().focused;
                 }),
                 first.read().constData());

        // Another window takes the focus.
        Running other;
        other.process.setProcessEnvironment(sway.client());
        other.process.start(QStringLiteral("weston-flower"), {});
        QVERIFY(waitFor([&] {
            const QList<Sway::View> w = windowsOf(sway, Program::Centre);
            return w.size() == 1 && !w.first().focused;
        }));

        QByteArray launchToken;
        if (token == QLatin1String("launcher")) {
            launchToken = sway.launchToken();
            if (launchToken.isEmpty())
                QSKIP("built without Wayland activation, or sway gave no token");
        } else if (token != QLatin1String("none")) {
            launchToken = token.toLatin1();
        }
        QProcessEnvironment env = sway.client();
        if (!launchToken.isEmpty())
            env.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), QString::fromLatin1(launchToken));
        const RunResult second =
            run(QDir(binDir()).filePath(programFileName(Program::Centre)), {}, env, QString(), kWaitMs);
        QVERIFY2(second.finished, second.err.constData());
        QCOMPARE(second.exitCode, 0);

        QVERIFY2(waitFor([&] { return first.read().contains("asked the desktop " + asked); }),
                 first.output.constData());
        QVERIFY2(waitFor([&] {
                     const QList<Sway::View> w = windowsOf(sway, Program::Centre);
                     return w.size() == 1 && (focused ? w.first().focused : w.first().urgent);
                 }),
                 qPrintable(describe(sway.views()) + QLatin1Char('\n') + QString::fromUtf8(first.read())));
        keep(sway.screenshot(),
             QStringLiteral("sway-centre-second-start-") +
                 QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
        QVERIFY(first.process.state() == QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(SwayProgramsTest)
#include "test_sway_programs.moc"
