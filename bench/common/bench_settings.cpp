// The settings store: a read of one key from a full store (every read reads the file
// again), a single write, and a window's batch of values at close.
// Goal: a read well under 1 ms, so a window loading 40 keys takes no noticeable time.
#include "core/settings.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// A store with the keys the suite writes, in a folder of its own.
struct Store {
    Store()
    {
        qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
        qav::SettingsBatch batch;
        for (int i = 0; i < 60; ++i)
            batch.set(QStringLiteral("Ausgabe"), QStringLiteral("Schluessel%1").arg(i), QString::number(i * 1000));
        batch.set(qav::setting::centre::Standardsammlung, QStringLiteral("/home/benutzer/Daten/Jahrestage.qav"));
        batch.commit();
    }
    QTemporaryDir dir;
};

void BM_ReadSetting(benchmark::State &state)
{
    Store store;
    for (auto _ : state)
        benchmark::DoNotOptimize(qav::readText(qav::setting::output::Standardsammlung));
}
BENCHMARK(BM_ReadSetting)->Unit(benchmark::kMicrosecond);

void BM_WriteSetting(benchmark::State &state)
{
    Store store;
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(qav::writeText(qav::setting::output::Left, QString::number(++i)));
}
BENCHMARK(BM_WriteSetting)->Unit(benchmark::kMillisecond);

void BM_WriteBatchOf20(benchmark::State &state)
{
    Store store;
    int n = 0;
    for (auto _ : state) {
        qav::SettingsBatch batch;
        for (int i = 0; i < 20; ++i)
            batch.set(QStringLiteral("Ausgabe"), QStringLiteral("Schluessel%1").arg(i), QString::number(++n));
        benchmark::DoNotOptimize(batch.commit());
    }
}
BENCHMARK(BM_WriteBatchOf20)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
