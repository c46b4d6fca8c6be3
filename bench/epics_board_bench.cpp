#include "large_project_model.h"

#include "lifecycle/engine/snapshot/work_snapshot.h"
#include "lifecycle/pages/epics/epics_board.h"
#include "record/project_store.h"
#include "record/store_session.h"
#include "record/types/epic.h"
#include "widget_benchmarks.h"

#include <QApplication>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace quorl {
namespace {

// How a board of the whole record comes to show a record change.
enum class EpicsBoardPass {
    // The board on screen takes the new snapshot in place, as the Epics
    // page does.
    inPlace,
    // A board made anew from the snapshot takes the old one's place on a
    // page off screen, as when the person has gone on to another page
    // meanwhile; its later turns run while the page is hidden, and then the
    // person comes back to the page.
    anew,
    // The same, made as the page on screen makes its first board: the
    // columns come on the turns that follow.
    onScreen,
};

// What changes in the record between two snapshots.
enum class EpicsBoardChange {
    // One epic's title: one card to make again.
    rename,
    // The queue's last epic moved to its front: every queued card moves.
    reorder,
};

void epicsBoardChangeRecord(StoreSession &session, EpicsBoardChange change, int round)
{
    std::vector<Epic> all = session.list<Epic>();
    if (all.empty())
        return;
    if (change == EpicsBoardChange::rename) {
        all.front().title = "Renamed epic " + std::to_string(round);
        session.updateRow(all.front());
        return;
    }
    std::vector<Epic> queued;
    for (const Epic &epic : all)
        if (epic.buildStartedAt && !epic.pickedUpAt)
            queued.push_back(epic);
    if (queued.empty())
        return;
    std::sort(queued.begin(), queued.end(),
              [](const Epic &one, const Epic &other) { return one.queueOrder < other.queueOrder; });
    std::rotate(queued.begin(), queued.end() - 1, queued.end());
    std::int64_t position = 0;
    for (Epic &epic : queued) {
        epic.queueOrder = ++position;
        session.updateRow(epic);
    }
}

struct EpicsBoardTurns {
    // The longest of the turns, and when the last that had work ended, in
    // milliseconds from the first.
    double longest = 0;
    double finished = 0;
};

// The turns of the event loop after the first, each timed alone, until
// the board has made what its columns' views reach: a turn that
// delivers nothing takes a few microseconds, and a run of them ends it.
EpicsBoardTurns epicsBoardLaterTurns()
{
    constexpr double idle = 0.05;
    constexpr int idleTurns = 20;
    EpicsBoardTurns turns;
    const auto start = std::chrono::steady_clock::now();
    for (int quiet = 0; quiet < idleTurns;) {
        const auto turn = std::chrono::steady_clock::now();
        QApplication::processEvents();
        const double took = millisecondsSince(turn);
        turns.longest = std::max(turns.longest, took);
        if (took < idle) {
            ++quiet;
            continue;
        }
        quiet = 0;
        turns.finished = millisecondsSince(start);
    }
    return turns;
}

// One record change as the Epics page meets it: the record changed, the
// snapshot read again, and the board of every epic brought up to date in a
// shown window and laid out. Only the board's part is timed: it is what
// the person waits for on the main thread once the snapshot has loaded.
// The time of each is its first turn of the event loop; the board's later
// turns are each a step of their own, and the last ends its build. A board
// made off screen is shown once its turns are done, on a turn of its own.
void epicsBoardRebuild(benchmark::State &state, LargeProject &project, AppModel &model, EpicsBoardPass pass,
                       EpicsBoardChange change)
{
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    window.resize(1180, 820);
    window.show();
    QApplication::processEvents();
    // Shared, as the page hands the board the snapshot its board model holds.
    const auto load = [&project] {
        auto loading = WorkSnapshot::load(project.store, project.store->now(), std::nullopt);
        return std::make_shared<const WorkSnapshot>(QCoro::waitFor(std::move(loading)));
    };
    // The page off screen that a board made anew sits on.
    QWidget *page = nullptr;
    if (pass == EpicsBoardPass::anew) {
        page = new QWidget;
        new QVBoxLayout(page);
        page->layout()->setContentsMargins(0, 0, 0, 0);
        column->addWidget(page);
        page->hide();
        QApplication::processEvents();
    }
    EpicsBoard *board = nullptr;
    if (pass == EpicsBoardPass::inPlace) {
        board = new EpicsBoard(model, nullptr, load(), {});
        column->addWidget(board);
        QApplication::processEvents();
    }
    int round = 0;
    double longest = 0;
    double longestLater = 0;
    double longestShown = 0;
    double finish = 0;
    std::size_t epics = 0;
    for (auto _ : state) {
        auto changing = project.store->transaction(
            [change, round](StoreSession &session) { epicsBoardChangeRecord(session, change, round); });
        QCoro::waitFor(std::move(changing));
        const std::shared_ptr<const WorkSnapshot> next = load();
        epics = next->epics.size();
        const auto start = std::chrono::steady_clock::now();
        if (pass == EpicsBoardPass::inPlace) {
            board->present(next);
        } else {
            auto *made = new EpicsBoard(model, nullptr, next, {}, nullptr,
                                        page ? EpicsBoard::Making::outOfSight : EpicsBoard::Making::columnByColumn);
            (page ? page->layout() : column)->addWidget(made);
            delete board;
            board = made;
        }
        QApplication::processEvents();
        const double rebuilt = millisecondsSince(start);
        longest = std::max(longest, rebuilt);
        const EpicsBoardTurns later = epicsBoardLaterTurns();
        longestLater = std::max(longestLater, later.longest);
        finish = std::max(finish, rebuilt + later.finished);
        if (page) {
            const auto back = std::chrono::steady_clock::now();
            page->show();
            QApplication::processEvents();
            longestShown = std::max(longestShown, millisecondsSince(back));
            longestLater = std::max(longestLater, epicsBoardLaterTurns().longest);
            page->hide();
            QApplication::processEvents();
        }
        state.SetIterationTime(rebuilt / 1e3);
        ++round;
    }
    state.counters["epics"] = double(epics);
    state.counters["longest_rebuild_ms"] = longest;
    state.counters["longest_later_turn_ms"] = longestLater;
    if (page)
        state.counters["longest_shown_ms"] = longestShown;
    state.counters["longest_finish_ms"] = finish;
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
    benchmark::RegisterBenchmark("EpicsBoardRebuild", [&project, &root](benchmark::State &state) {
        quorl::epicsBoardRebuild(state, project, root, quorl::EpicsBoardPass::inPlace,
                                 quorl::EpicsBoardChange::rename);
    })->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();
    benchmark::RegisterBenchmark("EpicsBoardReorder", [&project, &root](benchmark::State &state) {
        quorl::epicsBoardRebuild(state, project, root, quorl::EpicsBoardPass::inPlace,
                                 quorl::EpicsBoardChange::reorder);
    })->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();
    benchmark::RegisterBenchmark("EpicsBoardFirstBuild", [&project, &root](benchmark::State &state) {
        quorl::epicsBoardRebuild(state, project, root, quorl::EpicsBoardPass::anew, quorl::EpicsBoardChange::rename);
    })->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();
    benchmark::RegisterBenchmark("EpicsBoardFirstBuildOnScreen", [&project, &root](benchmark::State &state) {
        quorl::epicsBoardRebuild(state, project, root, quorl::EpicsBoardPass::onScreen,
                                 quorl::EpicsBoardChange::rename);
    })->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();
    return benchmarks.run();
}
