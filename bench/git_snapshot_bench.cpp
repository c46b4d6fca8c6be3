#include "bench_scale.h"
#include "main_thread_probe.h"
#include "resident_memory.h"

#include "workspace/workspace_git.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

void git(const fs::path &folder, const QStringList &arguments)
{
    QProcess::execute(QStringLiteral("git"),
                      QStringList{QStringLiteral("-C"), QString::fromStdString(folder.string()), QStringLiteral("-c"),
                                  QStringLiteral("user.name=Bench"), QStringLiteral("-c"),
                                  QStringLiteral("user.email=bench@quorl.invalid")}
                          + arguments);
}

// A repository with 10,000 changed files: half of them tracked and edited
// since the last commit, half new, spread over folders the way a project's
// sources are, a few in the application's own groups.
fs::path changedRepository(const QTemporaryDir &directory)
{
    const fs::path folder = fs::path(directory.path().toStdString()) / "project";
    fs::create_directories(folder);
    git(folder, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")});
    const auto path = [&](int index, const char *kind) {
        const char *top = index % 50 == 0 ? "docs" : index % 77 == 0 ? ".quorl/patterns" : "src";
        return folder / top / ("module" + std::to_string(index % 100)) / (kind + std::to_string(index) + ".txt");
    };
    for (int index = 0; index < quorl::bench::scaled(5'000); ++index) {
        fs::create_directories(path(index, "tracked").parent_path());
        std::ofstream(path(index, "tracked")) << "line " << index << "\n";
    }
    git(folder, {QStringLiteral("add"), QStringLiteral("-A")});
    git(folder, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("Sources")});
    for (int index = 0; index < quorl::bench::scaled(5'000); ++index) {
        std::ofstream(path(index, "tracked"), std::ios::app) << "changed\n";
        std::ofstream(path(index, "new")) << "new " << index << "\n";
    }
    return folder;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    const QTemporaryDir directory;
    const fs::path folder = changedRepository(directory);
    benchmark::RegisterBenchmark("SnapshotOfTenThousandChangedFiles", [&](benchmark::State &state) {
        double longest = 0;
        std::size_t changes = 0;
        for (auto _ : state) {
            const quorl::MainThreadProbe probe;
            changes = QCoro::waitFor(quorl::WorkspaceGit::shared().snapshot(folder)).changes.size();
            longest = std::max(longest, probe.longest());
        }
        state.counters["changes"] = double(changes);
        state.counters["longest_main_thread_ms"] = longest;
    })->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
    quorl::bench::runBenchmarks();
    benchmark::Shutdown();
    return 0;
}
