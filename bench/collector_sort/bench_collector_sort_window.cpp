// The sort tool bar in the collector's real window (offscreen): 1 000, 10 000 and 100 000
// generated entries sorted by button 1, with the time of the whole sort and the longest
// gap between two runs of the window's events (measured by a zero-interval timer, which
// fires on every run); then the same sort stopped by a click on the status bar after
// 300 ms, with the time from the click until the window is usable again.
//
// Run: QT_QPA_PLATFORM=offscreen bench_collector_sort_window [largest]

#include "collection/collectionmodel.h"
#include "core/clock.h"
#include "window/samtabs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <cstdio>

using namespace qav;

namespace {

QList<CollectorRow> generate(int count)
{
    QRandomGenerator rng(4711);
    QList<CollectorRow> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QDate date = QDate(1900, 1, 1).addDays(rng.bounded(45000));
        QString text = date.toString(QStringLiteral("dd.MM.yyyy"));
        if (rng.bounded(20) == 0)
            text = text.left(6) + QStringLiteral("----");
        rows.append({QStringLiteral("Eintrag Nummer %1").arg(i), text, QStringLiteral("Widder"),
                     QStringLiteral("Bemerkung %1").arg(i % 97), int(rng.bounded(1, 57)), rng.bounded(10) == 0});
    }
    return rows;
}

struct Run {
    double totalMs = 0;
    qint64 maxGapMs = 0;
    int eventRuns = 0;
    double abortAnswerMs = -1; // from the click until the sort has ended
    QString status;
};

Run sortOnce(const QList<CollectorRow> &rows, int abortAfterMs)
{
    SystemClock clock;
    SamTabs window(clock);
    window.model().appendRows(rows);
    window.model().setEntryCount(rows.size());
    window.setSortBarShown(true);
    window.show();
    QCoreApplication::processEvents();

    Run run;
    QElapsedTimer gap, total, sinceClick;
    bool sorting = false;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (!sorting)
            return;
        run.maxGapMs = std::max(run.maxGapMs, gap.restart());
        ++run.eventRuns;
    });
    ticker.start();
    if (abortAfterMs >= 0) {
        QTimer::singleShot(abortAfterMs, &window, [&] {
            sinceClick.start();
            QStatusBar *bar = window.statusBar();
            const QPointF at(5, 5);
            QMouseEvent press(QEvent::MouseButtonPress, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(bar, &press);
        });
    }
    sorting = true;
    gap.start();
    total.start();
    window.sortToolbar()->actions().first()->trigger();
    run.totalMs = total.nsecsElapsed() / 1e6;
    sorting = false;
    run.maxGapMs = std::max(run.maxGapMs, gap.elapsed());
    if (sinceClick.isValid())
        run.abortAnswerMs = sinceClick.nsecsElapsed() / 1e6;
    run.status = window.panelText(5);
    window.model().setModified(false);
    return run;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication app(argc, argv);
    const int largest = argc > 1 ? std::max(1000, atoi(argv[1])) : 100000;
    std::printf("%8s %10s %12s %10s %14s  %s\n", "rows", "sort ms", "max gap ms", "event runs", "abort answer",
                "panel 5");
    for (int n : {1000, 10000, 100000}) {
        if (n > largest)
            break;
        const QList<CollectorRow> rows = generate(n);
        const Run full = sortOnce(rows, -1);
        std::printf("%8d %10.1f %12lld %10d %14s  %s\n", n, full.totalMs, static_cast<long long>(full.maxGapMs),
                    full.eventRuns, "-", qPrintable(full.status));
        std::fflush(stdout);
        if (full.totalMs > 300) {
            const Run stopped = sortOnce(rows, 300);
            std::printf("%8d %10.1f %12lld %10d %11.1f ms  %s\n", n, stopped.totalMs,
                        static_cast<long long>(stopped.maxGapMs), stopped.eventRuns, stopped.abortAnswerMs,
                        qPrintable(stopped.status));
            std::fflush(stdout);
        }
    }
    return 0;
}
