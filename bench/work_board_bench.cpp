#include "core/time/clock.h"
#include "lifecycle/engine/lifecycle_reload.h"
#include "lifecycle/engine/snapshot/work_board_model.h"
#include "main_thread_probe.h"
#include "record/project_store.h"
#include "resident_memory.h"
#include "support/manual_clock.h"
#include "work_record_generator.h"

#include <QCoreApplication>

#include <filesystem>

#include <benchmark/benchmark.h>

namespace quorl {
namespace {

std::filesystem::path benchProjectFolder(const LargeProject &project)
{
    return project.directory.filePath(QStringLiteral("project")).toStdString();
}

// A board's first load: the queue settings read, the snapshot built and
// published. Each board comes a reload's period after the one before, so
// the snapshot that one left on the shelf is too old to be taken, and the
// load reads the record as a board made after it does: with the shelf's
// snapshot taken, every load but the first only handed it over.
void loadAndPublish(benchmark::State &state, LargeProject &project)
{
    const std::filesystem::path folder = benchProjectFolder(project);
    testing::ManualClock clock(SystemClock::shared().now());
    std::size_t entries = 0;
    for (auto _ : state) {
        clock.advance(LifecycleReload::period);
        WorkBoardModel board(clock, project.hub);
        QCoro::waitFor(board.load(project.store, folder));
        entries = board.snapshot() ? board.snapshot()->stories.size() + board.snapshot()->epics.size() : 0;
    }
    state.counters["entries"] = double(entries);
}

// The periodic reload of a board whose record did not change: built again,
// compared, not published; and the longest the main thread went without
// turning its loop meanwhile.
void reloadUnchanged(benchmark::State &state, LargeProject &project)
{
    const std::filesystem::path folder = benchProjectFolder(project);
    WorkBoardModel board(SystemClock::shared(), project.hub);
    QCoro::waitFor(board.load(project.store, folder));
    const MainThreadProbe probe;
    for (auto _ : state)
        QCoro::waitFor(board.load(project.store, folder));
    state.counters["longest_main_thread_ms"] = probe.longest();
}

} // namespace
} // namespace quorl

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    quorl::LargeProject project;
    benchmark::RegisterBenchmark("WorkBoardLoadAndPublish", [&project](benchmark::State &state) {
        quorl::loadAndPublish(state, project);
    })->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("WorkBoardReloadUnchanged", [&project](benchmark::State &state) {
        quorl::reloadUnchanged(state, project);
    })->Unit(benchmark::kMillisecond)->UseRealTime();
    quorl::bench::runBenchmarks();
    benchmark::Shutdown();
    return 0;
}
