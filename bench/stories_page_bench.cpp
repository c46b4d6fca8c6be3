#include "large_project_model.h"

#include "lifecycle/engine/snapshot/work_board_model.h"
#include "lifecycle/pages/stories/lifecycle_stories_page.h"
#include "widget_benchmarks.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace quorl {
namespace {

using Pane = LifecycleStoriesPage::Pane;

// The Stories page of a session over the generated record, shown, once its
// board has loaded the first snapshot.
struct StoriesPageOnScreen {
    explicit StoriesPageOnScreen(AppModel &session) : page(session, Pane::ready, {})
    {
        page.resize(1180, 820);
        page.show();
        QElapsedTimer waited;
        waited.start();
        while (!page.board().snapshot() && waited.elapsed() < 60'000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        QApplication::processEvents();
    }

    LifecycleStoriesPage page;
};

// A list rebuilt from the loaded snapshot and laid out, as after a record
// change once the snapshot has loaded: the pane's whole list comes back
// after a search that hid every row, so each round shows again the rows the
// table kept aside for their stories and makes the rest.
void storiesListRebuild(benchmark::State &state, AppModel &session, Pane pane)
{
    StoriesPageOnScreen shown(session);
    shown.page.setPane(pane);
    double longest = 0;
    for (auto _ : state) {
        shown.page.setQuery(QStringLiteral("no story is called this"));
        QApplication::processEvents();
        const auto start = std::chrono::steady_clock::now();
        shown.page.setQuery(QString());
        QApplication::processEvents();
        const double rebuilt = millisecondsSince(start);
        longest = std::max(longest, rebuilt);
        state.SetIterationTime(rebuilt / 1e3);
    }
    state.counters["stories"] = double(shown.page.board().snapshot()->stories.size());
    state.counters["longest_rebuild_ms"] = longest;
}

// A search typed one letter at a time over the ready list; each letter is
// one round.
void storiesSearchKeystroke(benchmark::State &state, AppModel &session)
{
    StoriesPageOnScreen shown(session);
    const QString typed = QStringLiteral("story 1");
    qsizetype letters = 0;
    double longest = 0;
    for (auto _ : state) {
        letters = letters % typed.size() + 1;
        const auto start = std::chrono::steady_clock::now();
        shown.page.setQuery(typed.left(letters));
        QApplication::processEvents();
        const double searched = millisecondsSince(start);
        longest = std::max(longest, searched);
        state.SetIterationTime(searched / 1e3);
    }
    state.counters["longest_keystroke_ms"] = longest;
}

} // namespace
} // namespace quorl

int main(int argc, char **argv)
{
    quorl::WidgetBenchmarks benchmarks(argc, argv);
    if (benchmarks.refused())
        return 1;
    quorl::LargeProjectModel model;
    quorl::AppModel *session = model.openSession();
    if (!session)
        return 1;
    benchmark::RegisterBenchmark("StoriesReadyRebuild", [session](benchmark::State &state) {
        quorl::storiesListRebuild(state, *session, quorl::LifecycleStoriesPage::Pane::ready);
    })->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();
    benchmark::RegisterBenchmark("StoriesHistoryRebuild", [session](benchmark::State &state) {
        quorl::storiesListRebuild(state, *session, quorl::LifecycleStoriesPage::Pane::history);
    })->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();
    benchmark::RegisterBenchmark("StoriesSearchKeystroke", [session](benchmark::State &state) {
        quorl::storiesSearchKeystroke(state, *session);
    })->Unit(benchmark::kMillisecond)->Iterations(21)->UseManualTime();
    return benchmarks.run();
}
