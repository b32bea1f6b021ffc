// Reading and writing generated collections of 10 000 and 100 000 entries.
// Goal: reading and parsing 100 000 entries in under 50 ms.
#include "core/collectionfile.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QList<qav::CollectionEntry> generate(int count)
{
    // The names hold letters outside ASCII.
    static const char *names[] = {"Anna Müller", "Bernd Schäfer", "Clara Weiß", "Dieter Groß", "Eva Köhler"};
    QList<qav::CollectionEntry> entries;
    entries.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Days stay in 1 to 28, which are valid in every month. Example: i = 13 gives
        // "14.02.1933". Every third entry (i % 3 == 0) gets a remark, and the symbol runs from 1
        // to 56.
        const int day = i % 28 + 1, month = i % 12 + 1, year = 1920 + i % 100;
        entries.append(
            {QString::fromUtf8(names[i % 5]) + QString::number(i),
             QStringLiteral("%1.%2.%3").arg(day, 2, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0')).arg(year),
             QStringLiteral("Fische"), qint16(i % 56 + 1),
             i % 3 ? QString() : QStringLiteral("Geburtstag, bitte anrufen")});
    }
    return entries;
}

void BM_ReadCollection(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("bench.qav");
    // The file is written once, outside the timed loop. Each iteration reads all of it.
    qav::writeCollection(path, generate(int(state.range(0))));
    for (auto _ : state) {
        qav::CollectionReader reader;
        reader.open(path);
        qav::CollectionEntry e;
        int n = 0;
        while (reader.next(e))
            ++n;
        // Keeps the count, and with it the reading loop, from being optimised away.
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadCollection)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_WriteCollection(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("bench.qav");
    const auto entries = generate(int(state.range(0)));
    // Each iteration writes the whole collection to the same path again.
    for (auto _ : state)
        benchmark::DoNotOptimize(qav::writeCollection(path, entries));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WriteCollection)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
