#include "main_thread_probe.h"
#include "resident_memory.h"
#include "work_record_generator.h"

#include "lifecycle/engine/snapshot/lifecycle_overview.h"
#include "record/project_store.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace quorl {
namespace {

// The overview load as every open project window runs it every five
// seconds: one job on the store's executor while the main thread waits.
// The CPU column counts every thread of the process, the executor's too.
void loadOverview(benchmark::State &state, LargeProject &project)
{
    double longestStretch = 0;
    std::size_t rows = 0;
    for (auto _ : state) {
        const MainThreadProbe probe;
        auto load = LifecycleOverview::load(project.store, project.store->now());
        const LifecycleOverview overview = QCoro::waitFor(std::move(load));
        longestStretch = std::max(longestStretch, probe.longest());
        rows = overview.needsYou.size() + overview.housekeeping.size();
    }
    state.counters["rows"] = double(rows);
    state.counters["longest_main_thread_ms"] = longestStretch;
}

// The "Needs you" rows alone, which the project panel reads of every open
// project.
void loadNeedsYou(benchmark::State &state, LargeProject &project)
{
    std::size_t rows = 0;
    for (auto _ : state) {
        auto load = LifecycleOverview::needsYouRows(project.store);
        rows = QCoro::waitFor(std::move(load)).size();
    }
    state.counters["rows"] = double(rows);
}

} // namespace
} // namespace quorl

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    quorl::LargeProject project;
    benchmark::RegisterBenchmark("OverviewLoad", [&project](benchmark::State &state) {
        quorl::loadOverview(state, project);
    })->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
    benchmark::RegisterBenchmark("NeedsYouRows", [&project](benchmark::State &state) {
        quorl::loadNeedsYou(state, project);
    })->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
    quorl::bench::runBenchmarks();
    benchmark::Shutdown();
    return 0;
}
