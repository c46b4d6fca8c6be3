#include "bench_scale.h"
#include "governance/governance_matcher.h"
#include "resident_memory.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// 50,000 project-relative paths spread over folders and file types the way
// a large project's sources are.
std::vector<std::string> projectPaths()
{
    static const char *const tops[] = {"src", "lib", "tests", "docs", "packages/web/src", "packages/api/src"};
    static const char *const types[] = {".ts", ".tsx", ".md", ".json", ".cpp", ".h", ".py", ".css"};
    std::vector<std::string> paths;
    for (int index = 0; index < quorl::bench::scaled(50'000); ++index)
        paths.push_back(std::string(tops[index % 6]) + "/module" + std::to_string(index % 400) + "/part" +
                        std::to_string(index % 17) + "/file" + std::to_string(index) + types[index % 8]);
    return paths;
}

// 100 groups of two to four globs, as governance items carry them.
std::vector<std::vector<std::string>> globGroups()
{
    std::vector<std::vector<std::string>> groups;
    for (int index = 0; index < 100; ++index) {
        std::vector<std::string> group{"src/module" + std::to_string(index) + "/**",
                                       "**/part" + std::to_string(index % 17) + "/*.{ts,tsx}"};
        if (index % 3 == 0)
            group.push_back("docs/**/*.md");
        if (index % 5 == 0)
            group.push_back("packages/*/src/module" + std::to_string(index * 3) + "/**");
        groups.push_back(std::move(group));
    }
    return groups;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    quorl::GovernanceMatcherSetup setup;
    setup.developmentResources = QUORL_RESOURCES_DIR;
    setup.environment["PATH"] = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin";
    const std::vector<std::string> paths = projectPaths();
    const std::vector<std::vector<std::string>> groups = globGroups();
    benchmark::RegisterBenchmark("ClassifyFiftyThousandPathsAgainstAHundredGroups", [&](benchmark::State &state) {
        std::size_t matched = 0;
        for (auto _ : state) {
            matched = 0;
            for (const auto &group : QCoro::waitFor(quorl::GovernanceMatcher::classify(setup, paths, groups)))
                matched += group.size();
        }
        state.counters["matches"] = double(matched);
    })->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
    quorl::bench::runBenchmarks();
    benchmark::Shutdown();
    return 0;
}
