#include "conversations/composer/pre_reading.h"
#include "core/files/file_access.h"
#include "governance/governance_project_library.h"
#include "main_thread_probe.h"
#include "resident_memory.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace quorl {
namespace {

namespace fs = std::filesystem;

// A project whose library has long grown: 200 patterns, each over one
// module, and twenty principles over the whole source tree's kinds.
fs::path writeLibrary(const fs::path &project)
{
    for (int index = 0; index < 200; ++index)
        writeFileAtomically(project / ".quorl/patterns" / ("pattern-" + std::to_string(index) + ".md"),
                            "---\nname: Pattern " + std::to_string(index) + "\nmatchCriteria:\n  globs:\n  - src/module"
                                + std::to_string(index) + "/**\n  - \"**/part" + std::to_string(index % 17)
                                + "/*.{ts,tsx}\"\n---\nWhat the module " + std::to_string(index) + " keeps.\n");
    for (int index = 0; index < 20; ++index)
        writeFileAtomically(project / ".quorl/principles" / ("principle-" + std::to_string(index) + ".md"),
                            "---\nname: Principle " + std::to_string(index) + "\nmatchCriteria:\n  globs:\n  - \"**/*."
                                + std::to_string(index) + ".ts\"\n---\nWhat every such file holds to.\n");
    return project;
}

// What a story's pick-up reads of the library before its developer opens:
// both listings and the one question to the matcher which of them cover
// the story's scope, through the real script and node; and the longest
// stretch the main thread went without turning its loop meanwhile.
void pickUpReadings(benchmark::State &state, GovernanceProjectLibrary &library, const fs::path &project)
{
    const std::vector<std::string> scope = {"src/module7/forms/name.ts", "src/module12/", "docs/forms.md"};
    std::size_t read = 0;
    double longest = 0;
    for (auto _ : state) {
        MainThreadProbe probe;
        read = QCoro::waitFor(PreReading::readings(library, project, scope)).size();
        longest = std::max(longest, probe.longest());
    }
    state.counters["readings"] = double(read);
    state.counters["longest_main_thread_step_ms"] = longest;
}

} // namespace
} // namespace quorl

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QTemporaryDir folder;
    const std::filesystem::path project = quorl::writeLibrary(folder.path().toStdString());
    quorl::GovernanceMatcherSetup setup;
    setup.developmentResources = QUORL_RESOURCES_DIR;
    setup.environment["PATH"] = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin";
    quorl::GovernanceProjectLibrary library(setup);
    benchmark::RegisterBenchmark("PickUpReadingsTwoHundredPatterns", [&](benchmark::State &state) {
        quorl::pickUpReadings(state, library, project);
    })->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
    quorl::bench::runBenchmarks();
    benchmark::Shutdown();
    return 0;
}
