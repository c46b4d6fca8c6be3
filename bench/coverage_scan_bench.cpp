#include "bench_scale.h"
#include "main_thread_probe.h"
#include "widget_benchmarks.h"

#include "core/quorl_error.h"
#include "core/time/clock.h"
#include "governance/coverage/coverage_model.h"
#include "governance/coverage/coverage_scanner.h"
#include "governance/coverage/treemap.h"
#include "governance/governance_item.h"
#include "governance/governance_project_library.h"
#include "governance/views/coverage_bars.h"
#include "governance/views/coverage_stats.h"
#include "governance/views/coverage_treemap_view.h"
#include "governance/views/treemap_cell_targets.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QProcess>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <benchmark/benchmark.h>

namespace {

namespace fs = std::filesystem;

// 50,000 files in nested folders with a few lines each, as a large
// project's sources are; at a larger scale no more than the scan's cap, so
// what is measured is a scan and not its refusal.
void writeCoverageTree(const fs::path &root)
{
    const int count = int(std::min(std::size_t(quorl::bench::scaled(50'000)), quorl::CoverageScanner::fileLimit));
    static const char *const tops[] = {"src", "lib", "tests", "docs", "packages/web/src", "packages/api/src"};
    static const char *const types[] = {".ts", ".tsx", ".md", ".json", ".cpp", ".h", ".py", ".css"};
    for (int index = 0; index < count; ++index) {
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

// The Coverage page's totals, bars and treemap, as a scan lands on them.
struct CoverageLanding {
    QWidget window;
    quorl::CoverageStats *stats = new quorl::CoverageStats(false);
    quorl::CoverageBars *bars = new quorl::CoverageBars;
    std::string root;
    std::optional<std::string> selected;
    quorl::CoverageTreemapView *map = new quorl::CoverageTreemapView(
        quorl::SystemClock::shared(), std::chrono::milliseconds(400),
        quorl::Binding<std::string>{[this] { return root; }, [this](const std::string &to) { root = to; }},
        quorl::Binding<std::optional<std::string>>{[this] { return selected; },
                                                   [this](std::optional<std::string> to) { selected = std::move(to); }});

    CoverageLanding()
    {
        auto *column = new QVBoxLayout(&window);
        auto *totals = new QHBoxLayout;
        totals->addWidget(stats, 1);
        totals->addWidget(bars, 1);
        column->addLayout(totals);
        column->addWidget(map, 1);
        window.resize(1180, 760);
        window.show();
    }

    // The map shows cells other than `earlier`, the ones it showed before.
    bool replaced(const std::vector<quorl::TreemapCell> *earlier) const { return &map->cells() != earlier; }

    // The map shows `cells`, and the keyboard's stand-in is on one of them.
    bool drawn(const std::vector<quorl::TreemapCell> &cells) const
    {
        const std::optional<std::size_t> current = map->cellTargets().current();
        return map->cells() == cells
               && (cells.empty()
                   || (current && map->cellTargets().standIn().geometry() == cells[*current].rect.toAlignedRect()));
    }

    void land(const std::shared_ptr<const quorl::CoverageScan> &scan)
    {
        stats->setScan(scan);
        bars->setScan(scan);
        map->setScan(scan);
        map->refresh();
    }
};

// The scan as the scanner hands it over: made off the main thread, as the
// scanner makes its files. A copy made here puts hundreds of thousands of
// pieces on the main thread's heap, which the worker that frees the scan
// gives back to it, for the main thread's next paint to sort out.
std::shared_ptr<const quorl::CoverageScan> coverageArriving(const quorl::CoverageScan &scan)
{
    std::shared_ptr<const quorl::CoverageScan> made;
    std::thread([&made, &scan] { made = quorl::CoverageModel::shared(scan); }).join();
    return made;
}

// Turns the event loop until `done` holds, and for a while longer, so work
// left for later turns is measured too.
template <typename Done>
void coverageTurnUntil(Done done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QElapsedTimer turning;
    turning.start();
    while (turning.elapsed() < 100)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

int main(int argc, char **argv)
{
    quorl::WidgetBenchmarks benchmarks(argc, argv);
    if (benchmarks.refused())
        return 1;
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
                // Awaited through the tests' runner: QCoro's own waitFor never
                // returns from a task that throws, so a failed scan would
                // hang the benchmark instead of ending it with its sentence.
                quorl::CoverageScan scan;
                try {
                    scan = quorl::testing::runTask(quorl::CoverageScanner::scan(
                        library, quorl::SystemClock::shared(), folder, coverageBenchItems(folder)));
                } catch (const quorl::QuorlError &error) {
                    state.SkipWithError(error.message().c_str());
                    break;
                }
                longest = std::max(longest, probe.longest());
                files = scan.files.size();
                usedGit = scan.usedGit;
            }
            state.counters["files"] = double(files);
            state.counters["git"] = usedGit ? 1 : 0;
            state.counters["longest_main_thread_ms"] = longest;
        })->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
    }
    // A scan of the walked tree lands on the page's parts in place of an
    // earlier one whose files have other line counts, so the map changes:
    // the longest main-thread step from the scan's arrival to its drawn map
    // and the earlier scan let go.
    benchmark::RegisterBenchmark("ScanLandsOnThePage", [walked, library](benchmark::State &state) {
        const quorl::CoverageScan scanned = quorl::testing::runTask(
            quorl::CoverageScanner::scan(library, quorl::SystemClock::shared(), walked, coverageBenchItems(walked)));
        quorl::CoverageScan other = scanned;
        for (quorl::CoverageFile &file : other.files)
            file.lines += 1 + std::int64_t(file.path.size() % 7);
        CoverageLanding landing;
        const QRectF area(0, 0, landing.map->width(), landing.map->height());
        const std::array<quorl::CoverageScan, 2> scans = {scanned, other};
        std::array<std::vector<quorl::TreemapCell>, 2> drawn;
        for (std::size_t index = 0; index < scans.size(); ++index)
            drawn[index] = quorl::Treemap::cells(quorl::Treemap::tree(scans[index].files, ""), area,
                                                 quorl::CoverageTreemapView::gap, quorl::CoverageTreemapView::minimum);
        landing.land(coverageArriving(scans[1]));
        coverageTurnUntil([&] { return landing.drawn(drawn[1]); });
        double longest = 0;
        std::size_t shown = 0;
        for (auto _ : state) {
            shown = 1 - shown;
            // Made before the probe starts: the scan arrives whole.
            std::shared_ptr<const quorl::CoverageScan> arriving = coverageArriving(scans[shown]);
            const std::vector<quorl::TreemapCell> *earlier = &landing.map->cells();
            double landed = 0;
            {
                const quorl::MainThreadProbe probe;
                landing.land(arriving);
                arriving.reset();
                // Only the latest layout is placed, so new cells are this
                // scan's. Comparing twenty thousand cells is no part of the
                // landing: they are checked once the probe is read.
                coverageTurnUntil([&] { return landing.replaced(earlier); });
                landed = probe.longest();
            }
            if (!landing.drawn(drawn[shown])) {
                state.SkipWithError("The map does not show the scan that landed last.");
                break;
            }
            longest = std::max(longest, landed);
        }
        state.counters["cells"] = double(drawn[0].size());
        state.counters["longest_main_thread_ms"] = longest;
    })->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
    return benchmarks.run();
}
