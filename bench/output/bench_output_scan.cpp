// How long the output takes to list a large collection in its window, and how long the
// window goes without handling events meanwhile. Collections of 10 000 and 100 000
// generated entries, all columns, a window of 28 days; once with random dates (about one
// entry in twelve is due) and once with every entry due.
//
// Then a collection of 1 000 entries, one of them due with a name and a remark of 4 MB
// each: the scan, the list filled and the window drawn, and the peak memory after it.
//
// Run offscreen: QT_QPA_PLATFORM=offscreen bench_output_scan [runs] [largest count]

#include "core/collectionfile.h"
#include "core/settings.h"
#include "fixedclock.h"
#include "outputwindow.h"
#include "widgets/scripteddialogs.h"

#include "outputmodel.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

#include <sys/resource.h>

using namespace qav;

namespace {

QList<CollectionEntry> generate(int count, bool allDue, const QDate &today)
{
    QRandomGenerator rng(4711);
    QList<CollectionEntry> entries;
    entries.reserve(count);
    for (int i = 0; i < count; ++i) {
        QDate date;
        if (allDue)
            date = today.addDays(rng.bounded(29)).addYears(-rng.bounded(1, 90));
        else
            date = QDate(1920, 1, 1).addDays(rng.bounded(36500));
        const bool unknown = rng.bounded(20) == 0;
        QString text = date.toString(QStringLiteral("dd.MM.yyyy"));
        if (unknown)
            text = text.left(6) + QStringLiteral("----");
        entries.append({QStringLiteral("Eintrag Nummer %1").arg(i), storedDateText(text), QString(),
                        qint16(rng.bounded(1, 57)), QStringLiteral("Bemerkung %1").arg(i % 97)});
    }
    return entries;
}

struct Figures {
    double medianMs = 0;
    double worstMs = 0;
    qint64 maxGapMs = 0;
    int rows = 0;
};

Figures measure(OutputWindow &w, const QString &path, int runs)
{
    Figures f;
    QList<double> times;
    // A fast timer shows how long the event loop waits during a scan.
    QElapsedTimer sinceTick;
    qint64 maxGap = 0;
    bool scanning = false;
    QTimer ticker;
    ticker.setInterval(2);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (scanning)
            maxGap = std::max(maxGap, sinceTick.elapsed());
        sinceTick.restart();
    });
    ticker.start();
    for (int r = 0; r < runs; ++r) {
        QString p = path;
        QApplication::processEvents();
        sinceTick.restart();
        scanning = true;
        QElapsedTimer t;
        t.start();
        w.ScanCollection(p);
        times << t.nsecsElapsed() / 1e6;
        scanning = false;
        maxGap = std::max(maxGap, sinceTick.elapsed());
    }
    std::sort(times.begin(), times.end());
    f.medianMs = times[times.size() / 2];
    f.worstMs = times.last();
    f.maxGapMs = maxGap;
    f.rows = w.model()->rowCount();
    return f;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    const QDate today(2026, 6, 15);
    FixedClock clock(today);
    WriteSetting(QLatin1String(section::Browser), QLatin1String(key::VersaeumtePruefen), QStringLiteral("0"));
    WriteSetting(QLatin1String(section::Browser), QLatin1String(key::Basisvorschau), QStringLiteral("28"));
    WriteSetting(QLatin1String(section::Browser), QLatin1String(key::NoBild), QStringLiteral("0"));
    QTemporaryDir dir;
    // No box may wait for an answer here.
    ScriptedDialogs dialogs;
    setDialogs(&dialogs);
    WriteSetting(QLatin1String(section::Browser), QLatin1String(key::Standardsammlung), dir.filePath("none.qav"));
    OutputWindow w(clock);
    w.show();
    std::printf("%-8s %-9s %8s %10s %10s %12s\n", "entries", "dates", "rows", "median ms", "worst ms", "max gap ms");
    const int largest = argc > 2 ? atoi(argv[2]) : 100000;
    for (int count : {10000, 100000}) {
        if (count > largest)
            continue;
        for (bool allDue : {false, true}) {
            const QString path = dir.filePath(QStringLiteral("bench%1%2.qav").arg(count).arg(allDue));
            writeCollection(path, generate(count, allDue, today));
            const Figures f = measure(w, path, runs);
            std::printf("%-8d %-9s %8d %10.1f %10.1f %12lld\n", count, allDue ? "all due" : "random", f.rows,
                        f.medianMs, f.worstMs, static_cast<long long>(f.maxGapMs));
        }
    }

    // One field of megabytes, till the window has drawn the list.
    QList<CollectionEntry> huge = generate(1000, false, today);
    huge[0].name = QStringLiteral("Riesig ") + QStringLiteral("Wort ").repeated(4 * 1024 * 1024 / 5);
    huge[0].remark = QStringLiteral("x").repeated(4 * 1024 * 1024);
    huge[0].date = storedDateText(today.addDays(1).addYears(-40).toString(QStringLiteral("dd.MM.yyyy")));
    const QString hugePath = dir.filePath(QStringLiteral("huge.qav"));
    writeCollection(hugePath, huge);
    huge.clear();
    QList<double> times;
    for (int r = 0; r < runs; ++r) {
        QString p = hugePath;
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        w.ScanCollection(p);
        QApplication::processEvents();
        w.grab();
        times << t.nsecsElapsed() / 1e6;
    }
    std::sort(times.begin(), times.end());
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("\none 4 MB name and remark in 1000 entries: %d rows, scan+fill+draw median %.1f ms, worst %.1f ms, "
                "peak memory %ld MB\n",
                w.model()->rowCount(), times[times.size() / 2], times.last(), usage.ru_maxrss / 1024);
    return 0;
}
