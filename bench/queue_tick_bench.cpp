#include "main_thread_probe.h"
#include "resident_memory.h"
#include "work_record_generator.h"

#include "lifecycle/engine/engine_task.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/queue/lifecycle_queue.h"
#include "lifecycle/engine/stretches/stretch_keeping.h"
#include "record/types/epic.h"
#include "record/project_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <memory>

namespace quorl {
namespace {

namespace fs = std::filesystem;

double threadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void git(const fs::path &folder, const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(QString::fromStdString(folder.string()));
    process.start(QStringLiteral("git"), arguments);
    process.waitForFinished();
}

// The project folder of the generated record as a git repository with one
// commit on main.
fs::path repository(LargeProject &project)
{
    const fs::path folder = project.directory.filePath(QStringLiteral("project")).toStdString();
    fs::create_directories(folder);
    git(folder, QStringList{QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")});
    git(folder, QStringList{QStringLiteral("-c"), QStringLiteral("user.name=Bench"), QStringLiteral("-c"),
                            QStringLiteral("user.email=bench@example.com"), QStringLiteral("commit"),
                            QStringLiteral("-q"), QStringLiteral("--allow-empty"), QStringLiteral("-m"),
                            QStringLiteral("First")});
    return folder;
}

// A tick that starts nothing: every epic failed a moment ago, so no epic,
// story, gate or retro is tried, and the tick reads the whole record and
// decides.
void tick(benchmark::State &state, LargeProject &project, LifecycleQueue &queue,
          const std::vector<QUuid> &epics)
{
    double longestStretch = 0;
    double mainThread = 0;
    for (auto _ : state) {
        for (const QUuid &id : epics)
            queue.failed[id] = {queue.now(), "held for the benchmark"};
        const double threadStart = threadMilliseconds();
        const MainThreadProbe probe;
        QCoro::waitFor(queue.tick());
        longestStretch = std::max(longestStretch, probe.longest());
        mainThread += threadMilliseconds() - threadStart;
    }
    state.counters["longest_main_thread_ms"] = longestStretch;
    state.counters["main_thread_cpu_ms"] = mainThread / double(state.iterations());
    (void)project;
}

} // namespace
} // namespace quorl

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    quorl::LargeProject project;
    const auto folder = quorl::repository(project);
    // Shared, as the session holds them: their work holds them through each wait.
    const auto engine = std::make_shared<quorl::LifecycleEngine>(
        project.store, folder, nullptr, quorl::WorkspaceWorktrees::shared(),
        [] { return std::optional<std::int64_t>(); }, std::make_shared<quorl::EngineWork>());
    engine->setStretches(std::make_unique<quorl::IdleStretchKeeping>());
    const auto shared = std::make_shared<quorl::LifecycleQueue>(*engine);
    quorl::LifecycleQueue &queue = *shared;
    // The first tick remembers the tip of main and opens the stopped stretch;
    // the ones measured find both done, as every later tick of a project does.
    for (const QUuid &id : project.made.epics)
        queue.failed[id] = {queue.now(), "held for the benchmark"};
    QCoro::waitFor(queue.tick());
    benchmark::RegisterBenchmark("QueueTickThatStartsNothing", [&](benchmark::State &state) {
        quorl::tick(state, project, queue, project.made.epics);
    })->Unit(benchmark::kMillisecond)->UseRealTime();
    quorl::bench::runBenchmarks();
    benchmark::Shutdown();
    queue.stop();
    return 0;
}
