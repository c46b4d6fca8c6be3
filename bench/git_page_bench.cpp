#include "bench_scale.h"
#include "core/notification_hub.h"
#include "core/processes/serial_executor.h"
#include "core/time/clock.h"
#include "lifecycle/pages/git/git_changes_column.h"
#include "lifecycle/pages/git/project_git_view.h"
#include "main_thread_probe.h"
#include "platform/desktop/document_opener.h"
#include "widget_benchmarks.h"
#include "widgets/layout/lazy_column.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>

namespace quorl {
namespace {

class NoDocuments final : public DocumentOpener {
public:
    void open(const QUrl &) override {}
};

WorkspaceGit::Snapshot bigSnapshot(const std::filesystem::path &project, int changes)
{
    WorkspaceGit::Snapshot snapshot;
    snapshot.root = project;
    snapshot.branch = "main";
    snapshot.categories = {{"patterns", "Patterns", ".quorl/patterns", true}, {"docs", "Principles", "docs", true}};
    snapshot.changes.reserve(std::size_t(changes));
    for (int index = 0; index < changes; ++index) {
        const char *top = index % 50 == 0 ? "docs" : index % 77 == 0 ? ".quorl/patterns" : "src";
        snapshot.changes.push_back({std::string(top) + "/module" + std::to_string(index % 100) + "/file"
                                        + std::to_string(index) + ".txt",
                                    index % 2 == 0 ? " M" : "??", std::nullopt});
    }
    return snapshot;
}

std::vector<WorkspaceGit::Commit> bigHistory(int commits)
{
    std::vector<WorkspaceGit::Commit> history;
    history.reserve(std::size_t(commits));
    for (int index = 0; index < commits; ++index)
        history.push_back({std::to_string(10'000'000 + index) + std::string(32, 'a'), "Ada Lovelace",
                           "2026-03-0" + std::to_string(1 + index % 9) + "T10:00:00+00:00",
                           index == 0 ? "HEAD -> main" : "", std::string(40, 'b'),
                           "Change number " + std::to_string(index), ""});
    return history;
}

// What git gives for the big repository, made before the page opens: the
// bar is the page's, not the stand-in's making a million paths.
struct Prepared {
    std::optional<WorkspaceGit::Snapshot> snapshot;
    std::optional<std::vector<WorkspaceGit::Commit>> history;
};

// A working tree of `changes` changed files, half of them edited and half
// new, a few in the application's own groups, over a history of `commits`
// commits that comes whole with the first page. Nothing runs git: what is
// measured is the page. The snapshot comes from a worker, as git's does;
// what `prepared` holds is handed over once, and made anew after that.
WorkspaceGitModel::Operations bigRepository(SerialExecutor &worker, int changes, int commits,
                                            std::shared_ptr<Prepared> prepared = std::make_shared<Prepared>())
{
    WorkspaceGitModel::Operations operations;
    operations.snapshot = [&worker, changes, prepared](std::filesystem::path project) {
        return worker.run<WorkspaceGit::Snapshot>([project, changes, prepared] {
            if (!prepared->snapshot)
                return bigSnapshot(project, changes);
            WorkspaceGit::Snapshot snapshot = std::move(*prepared->snapshot);
            prepared->snapshot.reset();
            snapshot.root = project;
            return snapshot;
        });
    };
    operations.history = [&worker, commits, prepared](std::filesystem::path, std::int64_t, std::int64_t) {
        return worker.run<std::vector<WorkspaceGit::Commit>>([commits, prepared] {
            if (!prepared->history)
                return bigHistory(commits);
            std::vector<WorkspaceGit::Commit> history = std::move(*prepared->history);
            prepared->history.reset();
            return history;
        });
    };
    return operations;
}

struct Services {
    SerialExecutor worker;
    NotificationHub hub;
    NoDocuments documents;
    GitViewServices git{SystemClock::shared(), hub, nullptr, documents, nullptr};
};

// Turns the event loop until `done` holds.
template <typename Done>
void turnUntil(Done done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Turns the event loop for a while longer, so work the page leaves for
// later is measured too.
void turnFor(int milliseconds)
{
    QElapsedTimer turning;
    turning.start();
    while (turning.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The page opened on the big repository until `shown` says its first
// screen is drawn, and left again; each counter is the worst of the
// iterations.
template <typename Shown>
void openAndLeave(benchmark::State &state, int changes, int commits, Shown shown)
{
    Services services;
    // A running application has drawn its fonts, style and symbols before
    // the person switches to the page: a small page is opened first.
    {
        ProjectGitView warming("/small/project", services.git, bigRepository(services.worker, 10, 10));
        warming.resize(1180, 760);
        warming.show();
        turnUntil([&] { return !warming.rows().empty(); });
        turnFor(50);
    }
    double longestOpening = 0;
    double longestLeaving = 0;
    double firstScreen = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto prepared =
            std::make_shared<Prepared>(Prepared{bigSnapshot("/big/project", changes), bigHistory(commits)});
        state.ResumeTiming();
        std::unique_ptr<ProjectGitView> page;
        {
            const MainThreadProbe probe;
            QElapsedTimer opening;
            opening.start();
            page = std::make_unique<ProjectGitView>("/big/project", services.git,
                                                    bigRepository(services.worker, changes, commits, prepared));
            page->resize(1180, 760);
            page->show();
            turnUntil([&] { return shown(*page); });
            firstScreen = std::max(firstScreen, double(opening.nsecsElapsed()) / 1e6);
            turnFor(100);
            longestOpening = std::max(longestOpening, probe.longest());
        }
        const MainThreadProbe probe;
        page.reset();
        turnFor(100);
        longestLeaving = std::max(longestLeaving, probe.longest());
    }
    state.counters["first_screen_ms"] = firstScreen;
    state.counters["longest_main_thread_opening_ms"] = longestOpening;
    state.counters["longest_main_thread_leaving_ms"] = longestLeaving;
}

} // namespace
} // namespace quorl

int main(int argc, char **argv)
{
    quorl::WidgetBenchmarks benchmarks(argc, argv);
    if (benchmarks.refused())
        return 1;
    benchmark::RegisterBenchmark("GitPageHundredThousandChanges", [](benchmark::State &state) {
        quorl::openAndLeave(state, quorl::bench::scaled(100'000), 50, [](quorl::ProjectGitView &page) {
            return page.changes()->list().made(1) != nullptr;
        });
    })->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime()->MeasureProcessCPUTime();
    benchmark::RegisterBenchmark("GitPageTwentyThousandCommits", [](benchmark::State &state) {
        quorl::openAndLeave(state, 10, quorl::bench::scaled(20'000), [](quorl::ProjectGitView &page) { return !page.rows().empty(); });
    })->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime()->MeasureProcessCPUTime();
    return benchmarks.run();
}
