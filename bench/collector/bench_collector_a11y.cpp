// Reading, sorting, a search that dims 1 000 of 20 000 entries and the deletion of those
// dimmed rows ("Auswahl löschen") in the collector's real window, once plainly and once
// with an assistive technology's bridge active: QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1, an
// accessibility bus of its own (at-spi-bus-launcher in a private dbus-run-session) and a
// client that listens to every object event and asks its source for name and role, as a
// screen reader does (python3-pyatspi; without a listener the bridge sends nothing). Each
// run is a child process of this one; the bridge runs on the X platform only.
//
// Run on an X server: xvfb-run -a bench_collector_a11y [entries]

#include "collection/collectionfiles.h"
#include "collection/collectionmodel.h"
#include "core/clock.h"
#include "core/collectionfile.h"
#include "widgets/scripteddialogs.h"
#include "window/samtabs.h"
#include "window/searchwindow.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <cstdio>

using namespace qav;

namespace {

constexpr auto kBusLauncher = "/usr/libexec/at-spi-bus-launcher";
constexpr auto kListener = "import pyatspi\n"
                           "def heard(event):\n"
                           "    try:\n"
                           "        event.source.name, event.source.getRole()\n"
                           "    except Exception:\n"
                           "        pass\n"
                           "pyatspi.Registry.registerEventListener(heard, 'object:', 'window:', 'focus:')\n"
                           "pyatspi.Registry.start()\n";

constexpr int kHitEvery = 20;

QList<CollectionEntry> generate(int count)
{
    QRandomGenerator rng(4711);
    QList<CollectionEntry> entries;
    entries.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QDate date = QDate(1920, 1, 1).addDays(rng.bounded(36500));
        // Every twentieth entry is a hit of the search.
        const QString name = i % kHitEvery == 0 ? QStringLiteral("Treffer %1") : QStringLiteral("Eintrag Nummer %1");
        entries.append({name.arg(rng.bounded(1000000)), date.toString(QStringLiteral("dd.MM.yyyy")), QString(),
                        qint16(rng.bounded(1, 57)), QStringLiteral("Bemerkung %1").arg(i % 97)});
    }
    return entries;
}

// One run in this process: prints "read sort header search delete" in milliseconds and
// whether the bridge was on.
int measure(int count)
{
    static int argc = 1;
    static char name[] = "bench_collector_a11y";
    static char *argv[] = {name, nullptr};
    QApplication app(argc, argv);
    ScriptedDialogs dialogs;
    setDialogs(&dialogs);
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
    const QString path = dir.filePath(QStringLiteral("Gross.qav"));
    if (writeCollection(path, generate(count)) != 0)
        return 1;
    SystemClock clock;
    SamTabs window(clock);
    window.show();
    // Between the steps the window idles a moment, as it does between a person's commands:
    // what a listener asks about one step's events is answered then, not in the next step.
    const auto settle = [](int ms) {
        QElapsedTimer idle;
        idle.start();
        while (idle.elapsed() < ms)
            QApplication::processEvents();
    };
    settle(500);

    QElapsedTimer t;
    t.start();
    window.files().OpenFromCommandLine(path);
    QApplication::processEvents();
    const double readMs = t.nsecsElapsed() / 1e6;
    if (window.model().rowCount() != count)
        return 2;

    settle(300);
    t.start();
    window.sortToolbar()->actions().first()->trigger();
    QApplication::processEvents();
    const double sortMs = t.nsecsElapsed() / 1e6;

    settle(300);
    t.start();
    Q_EMIT window.reportView()->header()->sectionClicked(0);
    QApplication::processEvents();
    const double headerMs = t.nsecsElapsed() / 1e6;

    // A search that dims every twentieth entry (1 000 of 20 000).
    window.toolButton(10)->click();
    QApplication::processEvents();
    auto *search = window.findChild<SearchWindow *>();
    if (!search)
        return 5;
    search->searchText()->setText(QStringLiteral("Treffer"));
    settle(300);
    t.start();
    search->findButton()->click();
    QApplication::processEvents();
    const double searchMs = t.nsecsElapsed() / 1e6;
    const int hits = (count + kHitEvery - 1) / kHitEvery;
    int dimmed = 0;
    for (const CollectorRow &row : window.model().rows())
        dimmed += row.dimmed ? 1 : 0;
    if (dimmed != hits)
        return 6;

    // "Auswahl löschen": every dimmed row goes.
    dialogs.answer(MsgResult::Yes);
    settle(300);
    t.start();
    window.menuAction(QStringLiteral("ausw_kill"))->trigger();
    QApplication::processEvents();
    const double deleteMs = t.nsecsElapsed() / 1e6;
    if (window.model().rowCount() != count - hits)
        return 7;

    std::printf("%.1f %.1f %.1f %.1f %.1f %d\n", readMs, sortMs, headerMs, searchMs, deleteMs,
                int(QAccessible::isActive()));
    window.model().setModified(false);
    return 0;
}

// The same with an accessibility bus of this session (run inside dbus-run-session).
int measureWithBridge(int count)
{
    QProcess bus;
    bus.setProgram(QString::fromLatin1(kBusLauncher));
    bus.setArguments({QStringLiteral("--launch-immediately")});
    bus.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    bus.start();
    if (!bus.waitForStarted())
        return 3;
    QThread::msleep(1000); // the launcher registers the bus
    QProcess listener;
    listener.setProgram(QStringLiteral("/usr/bin/python3"));
    listener.setArguments({QStringLiteral("-c"), QString::fromLatin1(kListener)});
    listener.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    listener.start();
    if (!listener.waitForStarted())
        return 4;
    QThread::msleep(2000); // the listener registers its events
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    const int code = measure(count);
    listener.kill();
    listener.waitForFinished(3000);
    bus.terminate();
    bus.waitForFinished(3000);
    return code;
}

struct Figures {
    double read = -1, sort = -1, header = -1, search = -1, remove = -1;
    int bridge = -1;
};

Figures runChild(const QStringList &command)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(command.first(), command.mid(1));
    Figures f;
    if (!child.waitForFinished(30 * 60 * 1000) || child.exitCode() != 0) {
        std::fprintf(stderr, "run failed: %s (exit %d)\n", qPrintable(command.join(u' ')), child.exitCode());
        return f;
    }
    const QStringList parts = QString::fromLatin1(child.readAllStandardOutput()).simplified().split(u' ');
    if (parts.size() == 6) {
        f.read = parts[0].toDouble();
        f.sort = parts[1].toDouble();
        f.header = parts[2].toDouble();
        f.search = parts[3].toDouble();
        f.remove = parts[4].toDouble();
        f.bridge = parts[5].toInt();
    }
    return f;
}

} // namespace

int main(int argc, char *argv[])
{
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const int count = argc > 2 ? std::max(1000, atoi(argv[2])) : 20000;
    if (mode == QLatin1String("--measure"))
        return measure(count);
    if (mode == QLatin1String("--bridge"))
        return measureWithBridge(count);

    const int entries = argc > 1 ? std::max(1000, atoi(argv[1])) : 20000;
    const QString self = QString::fromLocal8Bit(argv[0]);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "needs an X server: xvfb-run -a %s\n", argv[0]);
        return 1;
    }
    // The best of three runs each: a shared machine's other work only ever adds time.
    const auto best = [](const QStringList &command) {
        Figures b;
        for (int run = 0; run < 3; ++run) {
            const Figures f = runChild(command);
            const auto keep = [](double &kept, double now) {
                kept = kept < 0 || (now >= 0 && now < kept) ? now : kept;
            };
            keep(b.read, f.read);
            keep(b.sort, f.sort);
            keep(b.header, f.header);
            keep(b.search, f.search);
            keep(b.remove, f.remove);
            b.bridge = f.bridge;
        }
        return b;
    };
    const Figures plain = best({self, QStringLiteral("--measure"), QString::number(entries)});
    const Figures bridged = best({QStringLiteral("dbus-run-session"), QStringLiteral("--"), self,
                                  QStringLiteral("--bridge"), QString::number(entries)});
    std::printf("collector, %d entries, real window on X\n", entries);
    std::printf("%-22s %10s %10s %12s %10s %10s  %s\n", "", "read ms", "sort ms", "header ms", "search ms", "delete ms",
                "bridge active");
    for (const auto &[name, f] : {std::pair{"plain", plain}, std::pair{"accessibility bridge", bridged}})
        std::printf("%-22s %10.1f %10.1f %12.1f %10.1f %10.1f  %s\n", name, f.read, f.sort, f.header, f.search,
                    f.remove, f.bridge == 1 ? "yes" : "no");
    if (plain.read > 0 && bridged.read > 0)
        std::printf("bridge / plain: read %.2f, sort %.2f, header %.2f, search %.2f, delete %.2f (goal <= 1.5)\n",
                    bridged.read / plain.read, bridged.sort / plain.sort, bridged.header / plain.header,
                    bridged.search / plain.search, bridged.remove / plain.remove);
    return 0;
}
