#include "bench_scale.h"
#include "core/processes/freed_in_background.h"
#include "lifecycle/models/planning_snapshot.h"
#include "lifecycle/pages/planning/planning_table_cells.h"
#include "lifecycle/views/lifecycle_table.h"
#include "main_thread_probe.h"
#include "record/project_store.h"
#include "record/store_session.h"
#include "record/types/item.h"
#include "widget_benchmarks.h"
#include "work_record_generator.h"

#include <QApplication>
#include <QScrollArea>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

namespace quorl {
namespace {

const int planningItems = bench::scaled(2'000);

// Open items of every source and priority beside the generated work.
void addPlanningItems(ProjectStore &store)
{
    auto adding = store.transaction([](StoreSession &session) {
        const ItemSourceKind sources[] = {ItemSourceKind::errors, ItemSourceKind::logs, ItemSourceKind::feedback,
                                          ItemSourceKind::person, ItemSourceKind::story};
        const ItemPriority priorities[] = {ItemPriority::unsorted, ItemPriority::low, ItemPriority::normal,
                                           ItemPriority::high};
        for (int index = 0; index < planningItems; ++index) {
            const ItemSourceKind source = sources[index % 5];
            const bool scanned = index % 5 < 3;
            const std::optional<Date> seen = scanned ? std::optional<Date>(session.now()) : std::nullopt;
            session.insertRow(Item("Open item " + std::to_string(index), "", priorities[index % 4], index / 4, source,
                                   1 + index % 7, seen, seen, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                   std::nullopt, std::nullopt, std::nullopt, std::nullopt, false,
                                   PrototypeWish::optional));
        }
    });
    QCoro::waitFor(std::move(adding));
}

// The Planning list inside its scroll area, as the page holds it.
struct PlanningList {
    QScrollArea scroller;
    LifecycleTable *table;
    std::shared_ptr<const std::vector<PlanningRow>> shown;

    PlanningList()
    {
        scroller.setWidgetResizable(true);
        table = new LifecycleTable(planningColumns(), true);
        scroller.setWidget(table);
        scroller.resize(1180, 760);
        scroller.show();
    }

    // The page's own rows of an unfiltered list: the shared snapshot's,
    // told the rows before them, with a click and a menu that do nothing.
    void fill(const std::shared_ptr<const PlanningSnapshot> &snapshot)
    {
        std::shared_ptr<const std::vector<PlanningRow>> next(snapshot, &snapshot->rows);
        LifecycleTable::Rows rows = planningTableRows(next, std::exchange(shown, next));
        rows.select = [](int) {};
        rows.menu = [](int, QMenu &) {};
        table->setRows(std::move(rows));
        QApplication::processEvents();
    }
};

// The read of the snapshot the page reloads every five seconds.
void planningLoad(benchmark::State &state, LargeProject &project)
{
    std::size_t rows = 0;
    for (auto _ : state) {
        auto load = PlanningSnapshot::load(project.store, project.store->now());
        rows = QCoro::waitFor(std::move(load)).rows.size();
    }
    state.counters["rows"] = double(rows);
}

// One record change as the page meets it: an item renamed, the snapshot
// read again, and the table rebuilt from it; the rebuild is what the
// person waits for on the main thread, and its longest step is how long
// the window could not answer.
void planningRebuild(benchmark::State &state, LargeProject &project)
{
    PlanningList list;
    // Shared and freed on a pool thread, as the page holds each snapshot.
    const auto load = [&project] {
        auto loading = PlanningSnapshot::load(project.store, project.store->now());
        return sharedFreedInBackground(QCoro::waitFor(std::move(loading)));
    };
    list.fill(load());
    int round = 0;
    double longest = 0;
    double longestStep = 0;
    for (auto _ : state) {
        auto renaming = project.store->transaction([round](StoreSession &session) {
            std::vector<Item> open = session.list<Item>();
            for (Item &item : open)
                if (!item.resolution) {
                    item.title = "Renamed item " + std::to_string(round);
                    session.updateRow(item);
                    break;
                }
        });
        QCoro::waitFor(std::move(renaming));
        const std::shared_ptr<const PlanningSnapshot> snapshot = load();
        const MainThreadProbe probe;
        const auto start = std::chrono::steady_clock::now();
        list.fill(snapshot);
        const double rebuilt = millisecondsSince(start);
        longest = std::max(longest, rebuilt);
        state.SetIterationTime(rebuilt / 1e3);
        // The rebuild may leave work for later turns (the rows below the
        // view): the loop turns a while so that the probe meets them too.
        const auto turning = std::chrono::steady_clock::now();
        while (millisecondsSince(turning) < 100)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        longestStep = std::max(longestStep, probe.longest());
        ++round;
    }
    state.counters["longest_rebuild_ms"] = longest;
    state.counters["longest_main_thread_step_ms"] = longestStep;
}

} // namespace
} // namespace quorl

int main(int argc, char **argv)
{
    quorl::WidgetBenchmarks benchmarks(argc, argv);
    if (benchmarks.refused())
        return 1;
    quorl::LargeProject project;
    quorl::addPlanningItems(*project.store);
    benchmark::RegisterBenchmark("PlanningLoad", [&project](benchmark::State &state) {
        quorl::planningLoad(state, project);
    })->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
    benchmark::RegisterBenchmark("PlanningRebuild", [&project](benchmark::State &state) {
        quorl::planningRebuild(state, project);
    })->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
    return benchmarks.run();
}
