#include "bench_scale.h"
#include "lifecycle/views/bars/stage_bar.h"
#include "lifecycle/views/cards/input_chip.h"
#include "lifecycle/views/lifecycle_table.h"
#include "record/types/stage.h"
#include "record/types/stage_segment.h"
#include "widget_benchmarks.h"
#include "widgets/tables/table_cells.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

using namespace quorl;

const int rowCount = bench::scaled(2'000);

struct Story {
    std::string title;
    std::string note;
    std::vector<StageSegment> segments;
    std::optional<InputChipModel> chip;
};

std::vector<StageSegment> segmentsAt(int done)
{
    const StoryStage stages[] = {StoryStage::subtasks, StoryStage::build, StoryStage::review, StoryStage::gate,
                                 StoryStage::merged};
    std::vector<StageSegment> segments;
    for (int index = 0; index < 5; ++index) {
        const SegmentState state = index < done    ? SegmentState::done
                                   : index == done ? SegmentState::current
                                                   : SegmentState::todo;
        segments.push_back({Stage::story(stages[index]), std::nullopt, std::nullopt, state, title(stages[index]),
                            index == done});
    }
    return segments;
}

std::vector<Story> stories(int count, int generation)
{
    std::vector<Story> list;
    for (int index = 0; index < count; ++index) {
        Story story;
        story.title = "Story " + std::to_string(index) + " of generation " + std::to_string(generation);
        story.note = "Epic " + std::to_string(index % 17);
        story.segments = segmentsAt((index + generation) % 5);
        if (index % 3 == 0)
            story.chip = InputChipModel{InputKind::look, std::string("Shop"), {}, false, {}};
        list.push_back(std::move(story));
    }
    return list;
}

// The table of a stories page: title with note, stage bar, chip and a
// time, in groups by epic, inside the page's scroll area.
struct Page {
    QScrollArea scroller;
    LifecycleTable *table;
    std::vector<Story> shown;

    Page()
    {
        scroller.setWidgetResizable(true);
        table = new LifecycleTable({{QStringLiteral("Story"), Qt::AlignLeft | Qt::AlignVCenter, true},
                                    {QStringLiteral("Stage"), Qt::AlignLeft | Qt::AlignVCenter, false},
                                    {QStringLiteral("Waiting"), Qt::AlignLeft | Qt::AlignVCenter, false},
                                    {QStringLiteral("Time"), Qt::AlignRight | Qt::AlignVCenter, false}},
                                   true);
        scroller.setWidget(table);
        scroller.resize(1200, 800);
        scroller.show();
    }

    void fill(std::vector<Story> list)
    {
        shown = std::move(list);
        LifecycleTable::Rows rows;
        rows.count = int(shown.size());
        rows.id = [this](int row) { return QString::fromStdString(shown[std::size_t(row)].title); };
        rows.group = [this](int row) { return QString::fromStdString(shown[std::size_t(row)].note); };
        rows.select = [](int) {};
        rows.menu = [](int, QMenu &) {};
        rows.cells = [this](int row) -> std::vector<QWidget *> {
            const Story &story = shown[std::size_t(row)];
            std::vector<QWidget *> cells{
                new TableTitle(QString::fromStdString(story.title), QString::fromStdString(story.note), QFont::Medium),
                new StageBar(story.segments, StageBarForm::compressed, true, {}, std::nullopt)};
            cells.push_back(story.chip ? static_cast<QWidget *>(new InputChipButton(*story.chip, true, 163.2, {}))
                                       : new QWidget);
            cells.push_back(new TableSecondary(QStringLiteral("4m"), std::nullopt));
            return cells;
        };
        // What the fixed cells show: the stage reached, the chip and its
        // place; every time reads "4m".
        rows.look = [this](int row, int column) {
            const Story &story = shown[std::size_t(row)];
            if (column == 1)
                return QString::number(std::find_if(story.segments.begin(), story.segments.end(),
                                                    [](const StageSegment &segment) { return segment.isCurrent; })
                                       - story.segments.begin());
            if (column == 2 && story.chip)
                return QStringLiteral("chip ") + QString::fromStdString(story.chip->surface.value_or(""));
            return QString();
        };
        table->setRows(std::move(rows));
        QApplication::processEvents();
    }
};

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void tableFill(benchmark::State &state)
{
    for (auto _ : state) {
        Page page;
        const auto start = std::chrono::steady_clock::now();
        page.fill(stories(rowCount, 0));
        state.SetIterationTime(millisecondsSince(start) / 1e3);
    }
}
BENCHMARK(tableFill)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void tableRefill(benchmark::State &state)
{
    Page page;
    page.fill(stories(rowCount, 0));
    int generation = 1;
    for (auto _ : state) {
        std::vector<Story> changed = stories(rowCount, generation++);
        const auto start = std::chrono::steady_clock::now();
        page.fill(std::move(changed));
        state.SetIterationTime(millisecondsSince(start) / 1e3);
    }
}
BENCHMARK(tableRefill)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

// One page of scrolling at a time through the whole list, as the person's
// wheel would, each step with its repaint.
void tableScroll(benchmark::State &state)
{
    Page page;
    page.fill(stories(rowCount, 0));
    double longest = 0;
    int steps = 0;
    for (auto _ : state) {
        QScrollBar &bar = *page.scroller.verticalScrollBar();
        while (bar.value() < bar.maximum()) {
            const auto start = std::chrono::steady_clock::now();
            bar.setValue(bar.value() + bar.pageStep());
            page.scroller.viewport()->repaint();
            QApplication::processEvents();
            longest = std::max(longest, millisecondsSince(start));
            ++steps;
        }
    }
    state.counters["steps"] = steps;
    state.counters["longest_ms"] = longest;
}
BENCHMARK(tableScroll)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    quorl::WidgetBenchmarks benchmarks(argc, argv);
    if (benchmarks.refused())
        return 1;
    return benchmarks.run();
}
