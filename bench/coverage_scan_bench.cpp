#include "main_thread_probe.h"

#include "core/time/clock.h"
#include "governance/coverage/coverage_scanner.h"
#include "governance/governance_item.h"
#include "governance/governance_project_library.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdlib>
#include <fstream>

#include <benchmark/benchmark.h>

namespace {

namespace fs = std::filesystem;

// 50,000 files in nested folders with a few lines each, as a large
// project's sources are.
void writeCoverageTree(const fs::path &root)
{
    static const char *const tops[] = {"src", "lib", "tests", "docs", "packages/web/src", "packages/api/src"};
    static const char *const types[] = {".ts", ".tsx", ".md", ".json", ".cpp", ".h", ".py", ".css"};
    for (int index = 0; index < 50'000; ++index) {
        const fs::path file = root / tops[index % 6] / ("module" + std::to_string(index % 400)) /
                              ("part" + std::to_string(index % 17)) / ("file" + std::to_string(index) + types[index % 8]);
        fs::create_directories(file.parent_path());
        std::ofstream(file) << std::string(std::size_t(index % 120), 'x') << "\nsecond line\nthird\n";
    }
}

std::vector<quorl::GovernanceItem> coverageBenchItems(const fs::path &root)
{
    std::vector<quorl::GovernanceItem> items;
    for (int index = 0; index < 60; ++index) {
        quorl::GovernanceItem item;
        item.kind = index % 3 == 0 ? quorl::GovernanceKind::principles : quorl::GovernanceKind::patterns;
        item.url = root / ".quorl/patterns" / ("item" + std::to_string(index) + ".md");
        item.globs = {"src/module" + std::to_string(index) + "/**", "**/part" + std::to_string(index % 17) + "/*.ts"};
        items.push_back(std::move(item));
    }
    return items;
}

bool runGit(const fs::path &folder, const QStringList &arguments)
{
    QProcess git;
    git.setWorkingDirectory(QString::fromStdString(folder.string()));
    git.start(QStringLiteral("/usr/bin/git"), arguments);
    return git.waitForFinished(600'000) && git.exitCode() == 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    quorl::GovernanceMatcherSetup setup;
    setup.developmentResources = QUORL_RESOURCES_DIR;
    setup.environment["PATH"] = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin";
    auto library = std::make_shared<quorl::GovernanceProjectLibrary>(setup);

    QTemporaryDir temporary;
    const fs::path walked = fs::path(temporary.path().toStdString()) / "walked";
    const fs::path tracked = fs::path(temporary.path().toStdString()) / "tracked";
    writeCoverageTree(walked);
    writeCoverageTree(tracked);
    // Untracked files are listed as well, so an index is not needed.
    if (!runGit(tracked, {QStringLiteral("init"), QStringLiteral("-q")}))
        return 1;

    for (const auto &[name, project] : {std::pair{"ScanFiftyThousandFilesThroughGit", tracked},
                                        std::pair{"ScanFiftyThousandFilesByTheWalk", walked}}) {
        const fs::path folder = project;
        benchmark::RegisterBenchmark(name, [folder, library](benchmark::State &state) {
            std::size_t files = 0;
            bool usedGit = false;
            double longest = 0;
            for (auto _ : state) {
                const quorl::MainThreadProbe probe;
                const quorl::CoverageScan scan = QCoro::waitFor(quorl::CoverageScanner::scan(
                    library, quorl::SystemClock::shared(), folder, coverageBenchItems(folder)));
                longest = std::max(longest, probe.longest());
                files = scan.files.size();
                usedGit = scan.usedGit;
            }
            state.counters["files"] = double(files);
            state.counters["git"] = usedGit ? 1 : 0;
            state.counters["longest_main_thread_ms"] = longest;
        })->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
