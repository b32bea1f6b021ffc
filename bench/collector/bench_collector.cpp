// How long the collector takes to open a collection of 100 000 entries into its model, and
// to save it again after one change, and how long it goes without letting window events
// run meanwhile. Through CollectionFiles::LoadCollection and Save, with a display that only
// measures.
//
// Run: bench_collector [runs]

#include "collection/collectionfiles.h"
#include "collection/collectionmodel.h"
#include "core/collectionfile.h"
#include "fixedclock.h"
#include "quietdisplay.h"
#include "widgets/scripteddialogs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace qav;

namespace {

// Measures the gaps between the calls that let window events run.
class TimingDisplay final : public bench::QuietDisplay {
public:
    void processEvents() override
    {
        if (since.isValid())
            longestGapMs = std::max(longestGapMs, since.elapsed());
        since.start();
        ++calls;
        QuietDisplay::processEvents();
    }

    void startTiming()
    {
        since.start();
        longestGapMs = 0;
        calls = 0;
    }
    // The gap from the last call to the end of the work counts too.
    qint64 finish()
    {
        longestGapMs = std::max(longestGapMs, since.elapsed());
        return longestGapMs;
    }

    QElapsedTimer since;
    qint64 longestGapMs = 0;
    int calls = 0;
};

QList<CollectionEntry> generate(int count)
{
    QRandomGenerator rng(4711);
    QList<CollectionEntry> entries;
    entries.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QDate date = QDate(1920, 1, 1).addDays(rng.bounded(36500));
        QString text = date.toString(QStringLiteral("dd.MM.yyyy"));
        if (rng.bounded(20) == 0)
            text = text.left(6) + QStringLiteral("3333");
        // Every tenth zodiac is left for the reader to fill in.
        entries.append({QStringLiteral("Eintrag Nummer %1").arg(i), text,
                        i % 10 == 0 ? QString() : QStringLiteral("Wassermann"), qint16(rng.bounded(1, 57)),
                        QStringLiteral("Bemerkung %1").arg(i % 97)});
    }
    return entries;
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;
    ScriptedDialogs scripted;
    setDialogs(&scripted);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Gross.qav"));
    const int count = 100000;
    if (int code = writeCollection(path, generate(count))) {
        std::fprintf(stderr, "cannot write the collection: %d\n", code);
        return 1;
    }

    FixedClock clock(QDate(2024, 5, 17));
    QList<double> opens, saves;
    qint64 openGap = 0, saveGap = 0;
    for (int run = 0; run < runs; ++run) {
        CollectionModel model;
        TimingDisplay display;
        CollectionFiles files(model, display, clock);
        model.setCurrentPath(path);
        model.setShownName(path);

        QElapsedTimer t;
        display.startTiming();
        t.start();
        files.LoadCollection(path);
        opens << t.nsecsElapsed() / 1e6;
        openGap = std::max(openGap, display.finish());
        if (model.rowCount() != count || model.entryCount() != count) {
            std::fprintf(stderr, "read %d rows\n", model.rowCount());
            return 1;
        }

        CollectorRow row = model.row(count / 2);
        row.remark = QStringLiteral("geändert");
        model.setRow(count / 2, row);
        model.setModified(true);

        display.startTiming();
        t.start();
        const CollectionFiles::Outcome saved = files.Save();
        saves << t.nsecsElapsed() / 1e6;
        saveGap = std::max(saveGap, display.finish());
        if (saved != CollectionFiles::Outcome::Done || !scripted.records().isEmpty()) {
            std::fprintf(stderr, "the save failed\n");
            return 1;
        }
    }
    std::printf("collector, %d entries, %d runs\n", count, runs);
    std::printf("open: median %.1f ms, worst %.1f ms (goal < 1000 ms)\n", median(opens),
                *std::max_element(opens.begin(), opens.end()));
    std::printf("save: median %.1f ms, worst %.1f ms (goal < 500 ms)\n", median(saves),
                *std::max_element(saves.begin(), saves.end()));
    std::printf("longest gap between event runs: open %lld ms, save %lld ms (goal <= 100 ms)\n",
                static_cast<long long>(openGap), static_cast<long long>(saveGap));
    setDialogs(nullptr);
    return 0;
}
