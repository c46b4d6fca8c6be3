#include "bench_scale.h"
#include "lifecycle/models/test_batch_runs.h"
#include "lifecycle/models/tests_snapshot.h"
#include "lifecycle/pages/tests/test_list.h"
#include "lifecycle/pages/tests/test_list_cells.h"
#include "lifecycle/pages/tests/tests_page_rules.h"
#include "widget_benchmarks.h"

#include <QApplication>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

using namespace quorl;

const int testCount = bench::scaled(1'000);

// A catalogue of a thousand tests over ten apps and twenty features, every
// test in one app and one feature, a tenth of them found and not approved.
TestsSnapshot catalogue()
{
    TestsSnapshot snapshot;
    for (int app = 0; app < 10; ++app)
        snapshot.apps.push_back({QUuid::createUuid(), "App " + std::to_string(app), ScopeKind::app});
    for (int feature = 0; feature < 20; ++feature)
        snapshot.features.push_back({QUuid::createUuid(), "feature " + std::to_string(feature), ScopeKind::feature});
    for (int index = 0; index < testCount; ++index) {
        TestRow row;
        row.id = QUuid::createUuid();
        row.name = "test " + std::to_string(index);
        row.kind = index % 3 == 0 ? "e2e" : "unit";
        row.discovered = index % 10 == 9;
        row.median = "12s";
        row.medianSeconds = 12;
        row.last = TestRow::LastRun{index % 7 == 0 ? TestResult::failed : TestResult::passed, false, "10:00"};
        row.apps = {snapshot.apps[std::size_t(index % 10)].name};
        row.features = {snapshot.features[std::size_t(index % 20)].name};
        snapshot.rows.push_back(std::move(row));
    }
    return snapshot;
}

// What the page does when a folder opens or closes: the rules change, the
// lines are flattened again and the list makes the rows in view.
struct Page {
    TestsSnapshot snapshot = catalogue();
    TestsPageRules rules;
    TestBatchRuns batches;
    std::map<QUuid, const TestRow *> rows;
    std::vector<TestFolder> folders;
    std::vector<TestListLine> lines;
    TestList list;

    Page()
    {
        for (const TestRow &row : snapshot.rows)
            rows.emplace(row.id, &row);
        folders = TestFolder::tree(snapshot.rows, snapshot.apps, snapshot.features, rules.grouping);
        list.resize(1180, 780);
        list.show();
        redraw();
    }

    QWidget *make(int index, QWidget *parent)
    {
        const TestListLine &line = lines[std::size_t(index)];
        const bool striped = index % 2 == 1;
        if (const auto *folder = std::get_if<TestListLine::Folder>(&line.line)) {
            const std::vector<const TestRow *> tests = rules.visible(folder->folder, rows);
            TestListRow::Fields fields{folder->depth, striped, QString::fromStdString(TestFolderLine::count(tests.size())),
                                       QString::fromStdString(TestFolderLine::median(tests)), true, false, false};
            return new TestListRow(fields,
                                   new TestNameCell(folder->open, [](bool) {}, QString::fromStdString(folder->folder.name),
                                                    QString()),
                                   new TestLastRun(folderLast(tests, [](const QUuid &) { return false; })),
                                   new TestStoriesCell(TestFolderLine::stories(tests), [](const LeanStory &) {}),
                                   [] { return new TestRunButton(false, [] {}); }, parent);
        }
        const TestRow &row = *rows.at(std::get<TestListLine::Test>(line.line).test);
        TestListRow::Fields fields{std::get<TestListLine::Test>(line.line).depth, striped,
                                   QString::fromStdString(row.kind), QString::fromStdString(*row.median), false, false,
                                   false};
        std::vector<const LeanStory *> named;
        for (const LeanStory &story : row.stories)
            named.push_back(&story);
        return new TestListRow(fields, new TestNameCell(QString::fromStdString(row.name), [] {}),
                               new TestLastRun(testLast(row, batches, "/shop")),
                               new TestStoriesCell(named, [](const LeanStory &) {}),
                               [] { return new TestRunButton(false, [] {}); }, parent);
    }

    void redraw()
    {
        lines = TestListLine::lines(
            folders, 0, [this](const TestFolder &folder, int depth) { return rules.isOpen(folder, depth); },
            [this](const QUuid &id) { return rules.shown(*rows.at(id)); });
        list.setLines(
            int(lines.size()),
            [this](int line) {
                const TestListLine &shown = lines[std::size_t(line)];
                const auto *folder = std::get_if<TestListLine::Folder>(&shown.line);
                return shown.id() + (folder && folder->open ? "|open" : "|");
            },
            [this](int line, QWidget *parent) { return make(line, parent); });
        QApplication::processEvents();
    }
};

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Opening and closing the first app's folder with everything inside, as an
// Alt-click does; a frame is 16 ms.
void folderToggle(benchmark::State &state)
{
    Page page;
    bool open = false;
    double longest = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        page.rules.toggle(page.folders.front(), open, true);
        page.redraw();
        const double took = millisecondsSince(start);
        longest = std::max(longest, took);
        state.SetIterationTime(took / 1e3);
        open = !open;
    }
    state.counters["lines"] = double(page.lines.size());
    state.counters["longest_ms"] = longest;
}
BENCHMARK(folderToggle)->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    quorl::WidgetBenchmarks benchmarks(argc, argv);
    if (benchmarks.refused())
        return 1;
    return benchmarks.run();
}
