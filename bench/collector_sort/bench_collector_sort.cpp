// How long the sort tool bar takes to sort the collector's model of 1 000, 10 000 and
// 100 000 generated entries (random dates, one in twenty with an open year), by day and
// month (button 1) and by age (button 3), and the longest time the window would go
// without handling events meanwhile (the gap between two progress reports).
//
// Run: bench_collector_sort [runs]   (the 100 000 rows are sorted once per button)

#include "collection/collectionmodel.h"
#include "collection/sorter.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QRandomGenerator>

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

// Lets events run as the window does, and notes the longest gap between two reports.
class TimingDisplay final : public SortDisplay {
public:
    void sortStarted() override
    {
        gap.start();
        maxGapMs = 0;
        reports = 0;
    }
    void sortProgress(int) override
    {
        maxGapMs = std::max(maxGapMs, gap.restart());
        ++reports;
        QCoreApplication::processEvents();
    }
    void sortEnded(const QString &) override { maxGapMs = std::max(maxGapMs, gap.elapsed()); }

    QElapsedTimer gap;
    qint64 maxGapMs = 0;
    int reports = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    std::printf("%8s %6s %10s %10s %8s %8s %10s\n", "rows", "button", "median ms", "worst ms", "passes", "reports",
                "max gap ms");
    for (int n : {1000, 10000, 100000}) {
        const QList<CollectorRow> rows = generate(n);
        for (int button : {1, 3}) {
            QList<double> times;
            qint64 worstGap = 0;
            int passes = 0, reports = 0;
            const int count = n >= 100000 ? 1 : runs;
            for (int run = 0; run < count; ++run) {
                CollectionModel model;
                model.appendRows(rows);
                TimingDisplay display;
                Sorter sorter(model, &display);
                QElapsedTimer t;
                t.start();
                const Sorter::Result r = sorter.sort(button);
                times.append(t.nsecsElapsed() / 1e6);
                worstGap = std::max(worstGap, display.maxGapMs);
                passes = r.passes;
                reports = display.reports;
            }
            std::sort(times.begin(), times.end());
            std::printf("%8d %6d %10.1f %10.1f %8d %8d %10lld\n", n, button, times[times.size() / 2], times.last(),
                        passes, reports, static_cast<long long>(worstGap));
            std::fflush(stdout);
        }
    }
    return 0;
}
