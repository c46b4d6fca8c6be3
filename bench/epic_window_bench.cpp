#include "large_project_model.h"

#include "core/processes/freed_in_background.h"
#include "lifecycle/engine/snapshot/work_snapshot.h"
#include "lifecycle/windows/epic/epic_window.h"
#include "record/project_store.h"
#include "widget_benchmarks.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>

#include <benchmark/benchmark.h>

namespace quorl {
namespace {

// Read at `now` and shared as the work board shares what it read: freed on
// the pool by whoever lets go of it last.
std::shared_ptr<const WorkSnapshot> loadShared(LargeProject &project, Date now)
{
    auto loading = WorkSnapshot::load(project.store, now, std::nullopt);
    return sharedFreedInBackground(QCoro::waitFor(std::move(loading)));
}

// An epic's window, shown, as its popout or a page's peek holds it, given
// each newer snapshot of the whole record its board reads: the time until
// the window has taken it and drawn its head and sidebar anew. The window
// holds the board's snapshot, shared; a copy of it held the main thread
// for as long as copying every story's entry takes, and its panes told a
// newer snapshot from the one they held by comparing every entry first.
void epicWindowNewSnapshot(benchmark::State &state, LargeProject &project, AppModel &model, EpicSection::Kind section)
{
    Date now = project.store->now();
    std::shared_ptr<const WorkSnapshot> first = loadShared(project, now);
    const auto inProgress = std::find_if(first->epics.begin(), first->epics.end(),
        [](const EpicEntry &epic) { return epic.column == EpicColumn::inProgress; });
    if (inProgress == first->epics.end()) {
        state.SkipWithError("no epic in progress");
        return;
    }
    EpicWindow::Hooks hooks;
    hooks.popOut = [] {};
    hooks.close = [] {};
    EpicWindow window(
        model, project.store, first, inProgress->id, EpicSection{section, std::nullopt}, true, std::move(hooks));
    window.resize(1180, 820);
    window.show();
    QApplication::processEvents();
    double longest = 0;
    for (auto _ : state) {
        // Read again a reload's period later, so each is a snapshot of its
        // own as a board's reload hands over.
        now += std::chrono::seconds(5);
        const std::shared_ptr<const WorkSnapshot> next = loadShared(project, now);
        const auto start = std::chrono::steady_clock::now();
        window.setSnapshot(next);
        QApplication::processEvents();
        const double took = millisecondsSince(start);
        longest = std::max(longest, took);
        state.SetIterationTime(took / 1e3);
    }
    state.counters["stories"] = double(first->stories.size());
    state.counters["longest_ms"] = longest;
}

} // namespace
} // namespace quorl

int main(int argc, char **argv)
{
    quorl::WidgetBenchmarks benchmarks(argc, argv);
    if (benchmarks.refused())
        return 1;
    quorl::LargeProjectModel model;
    quorl::LargeProject &project = model.project();
    quorl::AppModel &root = model.root();
    using Kind = quorl::EpicSection::Kind;
    for (const auto &[name, section] : {std::pair("EpicWindowNewSnapshotCoordinator", Kind::coordinator),
                                        std::pair("EpicWindowNewSnapshotPlan", Kind::plan)})
        benchmark::RegisterBenchmark(name,
                                     [&project, &root, section](benchmark::State &state) {
                                         quorl::epicWindowNewSnapshot(state, project, root, section);
                                     })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(10)
            ->UseManualTime();
    return benchmarks.run();
}
