#include "bench_scale.h"
#include "core/notification_hub.h"
#include "core/time/clock.h"
#include "platform/watching/project_file_events.h"
#include "resident_memory.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThreadPool>

#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

namespace {

namespace fs = std::filesystem;

// The first walk of a project of 200 folders (at the benchmark's scale) of
// 100 folders each, which sets a watch on every one: from the watcher's
// start to the walk's end.
void watchLargeTree(benchmark::State &state)
{
    QTemporaryDir dir;
    const fs::path project = fs::path(dir.path().toStdString()) / "project";
    const int outer = quorl::bench::scaled(200);
    constexpr int inner = 100;
    for (int i = 0; i < outer; ++i)
        for (int j = 0; j < inner; ++j)
            fs::create_directories(project / std::to_string(i) / std::to_string(j));
    quorl::NotificationHub hub;
    for (auto _ : state) {
        quorl::ProjectFileEvents events(project, hub, quorl::SystemClock::shared());
        // The walk is the only work of the pool here.
        QThreadPool::globalInstance()->waitForDone();
        if (!events.initialWalkFinished())
            state.SkipWithError("the walk had not finished when the pool was done");
        benchmark::DoNotOptimize(events.watchedFolderCount());
    }
    state.SetItemsProcessed(state.iterations() * (outer * inner + outer + 1));
}
BENCHMARK(watchLargeTree)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    quorl::bench::runBenchmarks();
    benchmark::Shutdown();
    return 0;
}
