#include "main_thread_probe.h"
#include "resident_memory.h"
#include "work_record_generator.h"

#include "core/notification_hub.h"
#include "lifecycle/engine/snapshot/work_snapshot.h"
#include "record/project_store.h"
#include "record/store_session.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>

namespace quorl {
namespace {


// The load on the main thread's event loop, as the work board runs it. A
// timer that fires every millisecond measures the longest stretch in which
// the main thread could not turn its loop.
// The processor time of every thread of the process, which on a busy
// machine tells the work done apart from the time spent waiting for a core.
double processMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void loadSnapshot(benchmark::State &state, LargeProject &project)
{
    double longestStretch = 0;
    std::size_t entries = 0;
    double processTime = 0;
    for (auto _ : state) {
        const double processStart = processMilliseconds();
        const MainThreadProbe probe;
        auto load = WorkSnapshot::load(project.store, project.store->now(), std::string("23:00"));
        const WorkSnapshot snapshot = QCoro::waitFor(std::move(load));
        longestStretch = std::max(longestStretch, probe.longest());
        processTime += processMilliseconds() - processStart;
        entries = snapshot.stories.size() + snapshot.epics.size();
    }
    state.counters["entries"] = double(entries);
    state.counters["longest_main_thread_ms"] = longestStretch;
    state.counters["process_cpu_ms"] = processTime / double(state.iterations());
}

std::size_t everyQuery(const WorkSnapshot &snapshot)
{
    std::size_t seen = 0;
    for (StoryColumn column : allStoryColumns())
        seen += snapshot.storiesIn(column).size();
    for (EpicColumn column : allEpicColumns())
        seen += snapshot.epicsIn(column).size();
    seen += snapshot.queued().size() + snapshot.epicsInProgress().size() + snapshot.storyList().size()
            + snapshot.outsideEpicEntries().size() + snapshot.tonightEntries().size() + snapshot.history().size();
    seen += snapshot.tonightNote().has_value();
    for (const StoryGroup &group : snapshot.plannedGroups())
        seen += group.stories.size();
    // The groups estimate every queued epic's start.
    for (const EpicGroup &group : snapshot.queuedGroups())
        seen += group.epics.size();
    seen += snapshot.medianStorySeconds().has_value();
    for (const EpicEntry &epic : snapshot.epics) {
        seen += snapshot.storyLines(epic).size();
        seen += snapshot.remainingSeconds(epic).has_value();
    }
    for (const StoryEntry &story : snapshot.stories) {
        seen += std::size_t(story.status());
        seen += story.subtaskLines().size();
        seen += snapshot.place(story).has_value();
    }
    return seen;
}

void boardQueries(benchmark::State &state, LargeProject &project)
{
    auto load = WorkSnapshot::load(project.store, project.store->now(), std::string("23:00"));
    const WorkSnapshot snapshot = QCoro::waitFor(std::move(load));
    for (auto _ : state)
        benchmark::DoNotOptimize(everyQuery(snapshot));
}

} // namespace
} // namespace quorl

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    quorl::LargeProject project;
    benchmark::RegisterBenchmark("WorkSnapshotLoad", [&project](benchmark::State &state) {
        quorl::loadSnapshot(state, project);
    })->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("EveryBoardQuery", [&project](benchmark::State &state) {
        quorl::boardQueries(state, project);
    })->Unit(benchmark::kMillisecond);
    quorl::bench::runBenchmarks();
    benchmark::Shutdown();
    return 0;
}
