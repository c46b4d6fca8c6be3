#include "lifecycle/views/work/performance_chart_view.h"

#include "conversations/lifecycle/work_format.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QSet>

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace std::chrono_literals;

const Date midnight = Date(std::chrono::milliseconds(1772409600000));
Date hm(int hour, int minute = 0)
{
    return midnight + std::chrono::hours(hour) + std::chrono::minutes(minute);
}
double at(int hour, int minute = 0)
{
    return LifecycleTimeScale::seconds(hm(hour, minute));
}

TEST(LifecycleTimeScaleTest, QuietGapsOfHalfAnHourFoldAndTheRestSharesTheWidth)
{
    struct Case {
        const char *name;
        std::vector<LifecycleTimeScale::Range> busy;
        std::vector<LifecycleTimeScale::Range> breaks;
    };
    const double from = at(8);
    const double to = at(12);
    const std::vector<Case> cases{
        {"a gap of 1800 s folds", {{from, from + 3600}, {from + 5400, to}}, {{from + 3600, from + 5400}}},
        {"a gap of 1799 s does not", {{from, from + 3600}, {from + 5399, to}}, {}},
        {"touching, nested and outside ranges leave no break",
         {{from - 7200, from - 3600}, {from, from + 7200}, {from + 600, from + 1200}, {from + 7200, to}},
         {}},
        {"gaps at both ends fold", {{from + 3600, from + 7200}}, {{from, from + 3600}, {from + 7200, to}}},
        {"no busy range: one break over the window", {}, {{from, to}}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(LifecycleTimeScale(from, to, test.busy, true).breaks(), test.breaks);
        EXPECT_TRUE(LifecycleTimeScale(from, to, test.busy, false).breaks().empty());
    }

    const LifecycleTimeScale empty(from, to, {}, true);
    EXPECT_NEAR(empty.x(to), 0.012, 1e-9);
    EXPECT_DOUBLE_EQ(empty.time(0.25), to);

    const LifecycleTimeScale same(from, from, {}, false);
    EXPECT_EQ(same.to(), from + 1);
    EXPECT_DOUBLE_EQ(same.x(from + 0.5), 0.5);
    EXPECT_EQ(same.x(from - 10), 0);
    EXPECT_EQ(same.x(from + 10), 1);
}

TEST(LifecycleTimeScaleTest, ManyBreaksShareAThirdOfTheWidthAndTimeInvertsTheFraction)
{
    for (const int count : {25, 50}) {
        SCOPED_TRACE(count);
        // Busy minutes an hour apart: `count` folded hours between them.
        std::vector<LifecycleTimeScale::Range> busy;
        const double from = at(0);
        for (int i = 0; i <= count; ++i)
            busy.push_back({from + i * 3660.0, from + i * 3660.0 + 60});
        const double to = busy.back().second;
        const LifecycleTimeScale scale(from, to, busy, true);
        ASSERT_EQ(scale.breaks().size(), std::size_t(count));
        const double share = std::min(0.3 / count, 0.012);
        const auto &[low, high] = scale.breaks()[3];
        EXPECT_NEAR(scale.x(high) - scale.x(low), share, 1e-9);
        EXPECT_DOUBLE_EQ(scale.x(from), 0);
        EXPECT_NEAR(scale.x(to), 1, 1e-12);
        for (const double fraction : {0.0, 0.1, 0.25, 0.5, 0.75, 0.99, 1.0})
            EXPECT_NEAR(scale.x(scale.time(fraction)), fraction, 1e-6) << fraction;
        EXPECT_NEAR(scale.time(0), from, 1e-3);
        EXPECT_NEAR(scale.time(1), to, 1e-3);
    }
}

PerformanceRow storyRow(const std::string &name, std::vector<PerformanceSegment> segments, std::int64_t repeats = 0)
{
    PerformanceRow row;
    row.id = QUuid::createUuid();
    row.name = name;
    row.runs = repeats ? 2 : 0;
    row.repeats = repeats;
    row.tokens = 15300;
    row.segments = std::move(segments);
    return row;
}

PerformanceChart sampleChart(std::vector<GateTableRow> gates)
{
    PerformanceChart chart;
    chart.from = hm(0);
    chart.to = hm(24);
    PerformanceRow lead = storyRow("Coordinator", {{StretchKind::working, hm(9), hm(10)}});
    lead.lead = true;
    chart.lead = lead;
    chart.groups = {{"Login \u00b7 phase 1", {storyRow("Form", {{StretchKind::working, hm(9, 10), hm(10, 15)}}, 1)}},
                    {"Login \u00b7 phase 2", {storyRow("Reset", {{StretchKind::quorlClosed, hm(14), hm(15)}})}}};
    chart.queue = {{hm(0), 0, 0}, {hm(9), 1, 0}, {hm(9, 30), 0, 1}, {hm(10), 0, 0}};
    chart.gates = std::move(gates);
    return chart;
}

std::vector<QString> texts(const QWidget &widget)
{
    std::vector<QString> found;
    for (const QLabel *label : widget.findChildren<QLabel *>())
        found.push_back(label->text());
    return found;
}

// Found by name: the chart's pieces are plain widgets without meta-objects
// of their own.
template<typename T>
std::vector<T *> pieces(const QWidget &widget, const char *name)
{
    std::vector<T *> found;
    for (QWidget *child : widget.findChildren<QWidget *>(QString::fromLatin1(name)))
        if (auto *piece = dynamic_cast<T *>(child))
            found.push_back(piece);
    return found;
}

bool shows(const QWidget &widget, const QString &text)
{
    const std::vector<QString> found = texts(widget);
    return std::find(found.begin(), found.end(), text) != found.end();
}

TEST(PerformanceChartViewTest, TheLabelColumnFollowsTheWidthWithinItsBounds)
{
    for (const auto &[width, label] : std::vector<std::pair<double, double>>{
             {400, 153.6}, {590.7, 153.6}, {800, 208}, {1034, 268.8}, {1600, 268.8}})
        EXPECT_NEAR(PerformanceChartView::labelWidth(width), label, 0.01) << width;

    PerformanceChartView view(sampleChart({}));
    for (const int width : {500, 800, 1400}) {
        view.resize(width, 600);
        view.show();
        for (const QWidget *cell : view.findChildren<QWidget *>(QStringLiteral("performanceLabel")))
            EXPECT_EQ(cell->width(), qRound(PerformanceChartView::labelWidth(width))) << width;
    }
}

TEST(PerformanceChartViewTest, TheGateTableSaysWhatRanAndTheFoldSwitchRebuildsTheBars)
{
    const GateTableRow running{QUuid::createUuid(), "Story gate \u00b7 Form", 2, std::nullopt, 3900, true};
    const GateTableRow done{QUuid::createUuid(), "Epic gate", 3, 45, 200, false};
    PerformanceChartView view(sampleChart({running, done}));
    view.resize(900, 700);
    view.show();
    EXPECT_TRUE(shows(view, QStringLiteral("\u00b7 running")));
    EXPECT_TRUE(shows(view, QStringLiteral("\u2014")));
    EXPECT_TRUE(shows(view, QStringLiteral("1h 05m")));
    EXPECT_TRUE(shows(view, QStringLiteral("45s")));
    EXPECT_FALSE(shows(view, QStringLiteral("No gate runs")));

    // Quiet hours fold into marks at least 2 wide.
    std::vector<PerformanceBar *> bars = pieces<PerformanceBar>(view, "performanceBar");
    ASSERT_EQ(bars.size(), 3u);
    const std::vector<QRectF> marks = bars[0]->folds(bars[0]->width());
    ASSERT_FALSE(marks.empty());
    for (const QRectF &mark : marks)
        EXPECT_GE(mark.width(), 2);
    view.setFold(false);
    bars = pieces<PerformanceBar>(view, "performanceBar");
    bool anyFolds = false;
    for (PerformanceBar *bar : bars)
        anyFolds = anyFolds || (!bar->isHidden() && !bar->folds(400).empty());
    EXPECT_FALSE(anyFolds);

    PerformanceChartView empty(sampleChart({}));
    empty.show();
    EXPECT_TRUE(shows(empty, QStringLiteral("No gate runs")));
    PerformanceChart bare;
    bare.from = hm(0);
    bare.to = hm(24);
    PerformanceChartView nothing(bare);
    nothing.show();
    EXPECT_TRUE(pieces<PerformanceBar>(nothing, "performanceBar").empty());
    EXPECT_EQ(pieces<GateQueueStrip>(nothing, "gateQueueStrip").size(), 1u);
}

TEST(PerformanceChartViewTest, SegmentsAndStepsCarryTheirTooltipsAndShortOnesStillShow)
{
    const LifecycleTimeScale scale(at(0), at(24), {}, false);
    PerformanceBar bar({{StretchKind::working, hm(9, 10), hm(10, 15)}, {StretchKind::idle, hm(12), hm(12) + 2s}},
                       scale, false);
    bar.resize(2400, 17);
    const QString tip = bar.toolTipAt(2400 * (9.5 / 24));
    EXPECT_TRUE(tip.startsWith(QStringLiteral("Working \u00b7 1h 05m\n"))) << tip.toStdString();
    EXPECT_TRUE(bar.toolTipAt(2400 * (20.0 / 24)).isEmpty());
    EXPECT_EQ(bar.blocks(2400)[1].width(), 1);
    EXPECT_EQ(bar.height(), 17);

    GateQueueStrip strip({{hm(0), 2, 1}, {hm(1), 0, 3}}, hm(2), scale);
    EXPECT_EQ(strip.toolTip(), QStringLiteral("Most gates waiting at once: 2. Most in flight at once: 3."));
    EXPECT_EQ(strip.peak(), 3);
    GateQueueStrip none({}, hm(2), scale);
    EXPECT_EQ(none.toolTip(), QStringLiteral("Most gates waiting at once: 0. Most in flight at once: 0."));
    EXPECT_EQ(none.peak(), 1);

    PerformanceRow row = storyRow("Reset", {{StretchKind::working, hm(9), hm(10)}});
    row.notStarted = true;
    PerformanceStoryRow alone(row, hm(0), hm(24));
    EXPECT_TRUE(shows(alone, QStringLiteral("not started")));
    EXPECT_TRUE(pieces<PerformanceBar>(alone, "performanceBar").empty());
}

TEST(PerformanceChartViewTest, AStoryRowsAxisSpansItsDayWhenNothingInItWasBusy)
{
    const auto ticks = [](const PerformanceRow &row) {
        PerformanceStoryRow alone(row, hm(0), hm(24));
        const std::vector<PerformanceAxis *> axes = pieces<PerformanceAxis>(alone, "performanceAxis");
        return axes.size() == 1 ? axes.front()->labels() : QStringList();
    };
    QStringList day;
    for (int hour : {0, 6, 12, 18, 24})
        day << QString::fromStdString(WorkFormat::clock(hm(hour)));
    EXPECT_EQ(ticks(storyRow("Reset", {})), day) << "a story with no work yet";
    EXPECT_EQ(ticks(storyRow("Reset", {{StretchKind::idle, hm(2), hm(20)}})), day) << "idle all day";

    // Busy time still gets the width: the quiet hours around it fold.
    const QStringList busy = ticks(storyRow("Reset", {{StretchKind::working, hm(9), hm(10)}}));
    ASSERT_EQ(busy.size(), 5);
    EXPECT_NE(busy[1], day[1]);
    EXPECT_NE(busy[1], busy[3]);
}

// The last 24 hours of a story that was quiet at first: the axis reads in
// time order, from where its time goes on to the window's end, whatever the
// order and the kinds of the stretches the row was given.
TEST(PerformanceChartViewTest, AStoryRowsAxisReadsInTimeOrderWhenItsDayOpensQuiet)
{
    struct Case {
        const char *name;
        std::vector<PerformanceSegment> segments;
        Date first;
        // All five ticks on the window's last day, so their texts sort too.
        bool oneDay;
    };
    const Date yesterday = hm(13, 54) - 24h;
    const std::vector<Case> cases{
        {"busy only in its last half hour, the later stretch given first",
         {{StretchKind::working, hm(13, 42), hm(13, 54)}, {StretchKind::waitingForInput, hm(13, 30), hm(13, 42)}},
         hm(13, 30), true},
        {"quiet stretches between, of every state, out of order",
         {{StretchKind::runningGate, hm(13), hm(13, 10)},
          {StretchKind::idle, hm(10), hm(13)},
          {StretchKind::working, hm(9), hm(10)},
          {StretchKind::stopped, hm(7), hm(8, 30)},
          {StretchKind::waitingToTest, hm(8, 30), hm(9)}},
         hm(8, 30), true},
        {"work yesterday evening and this morning, Quorl closed between",
         {{StretchKind::quorlClosed, hm(20) - 24h, hm(7)},
          {StretchKind::working, hm(7), hm(8)},
          {StretchKind::heldByLimit, hm(18) - 24h, hm(20) - 24h}},
         hm(18) - 24h, false},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        PerformanceStoryRow alone(storyRow("Refund", test.segments), yesterday, hm(13, 54));
        const std::vector<PerformanceAxis *> axes = pieces<PerformanceAxis>(alone, "performanceAxis");
        ASSERT_EQ(axes.size(), 1u);
        const QStringList ticks = axes.front()->labels();
        ASSERT_EQ(ticks.size(), 5);
        EXPECT_EQ(ticks.front().toStdString(), WorkFormat::clock(test.first)) << ticks.join(u' ').toStdString();
        EXPECT_EQ(ticks.back().toStdString(), WorkFormat::clock(hm(13, 54)));
        if (test.oneDay)
            EXPECT_TRUE(std::is_sorted(ticks.begin(), ticks.end())) << ticks.join(u' ').toStdString();
    }
}

// A story whose work took minutes: the five ticks of its folded axis fall
// within a minute or two of each other, and two read the same time of day
// at the minute. Each tick reads a time of its own, in time order, from
// the bar's leading edge to its trailing one.
TEST(PerformanceChartViewTest, AStoryRowsAxisNeverReadsTheSameTimeTwice)
{
    struct Case {
        const char *name;
        std::vector<PerformanceSegment> segments;
        Date from;
        Date to;
    };
    const std::vector<Case> cases{
        {"two minutes of work at the end of a quiet day", {{StretchKind::working, hm(5, 51), hm(5, 53)}},
         hm(5, 53) - 24h, hm(5, 53)},
        {"a window of three minutes, all of it busy", {{StretchKind::working, hm(5, 51), hm(5, 54)}}, hm(5, 51),
         hm(5, 54)},
        {"a window of two seconds", {{StretchKind::working, hm(5, 52), hm(5, 52) + 2s}}, hm(5, 52),
         hm(5, 52) + 2s},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        PerformanceStoryRow alone(storyRow("Greet", test.segments), test.from, test.to);
        const std::vector<PerformanceAxis *> axes = pieces<PerformanceAxis>(alone, "performanceAxis");
        ASSERT_EQ(axes.size(), 1u);
        const QStringList ticks = axes.front()->labels();
        const std::string shown = ticks.join(u' ').toStdString();
        ASSERT_GE(ticks.size(), 2) << shown;
        EXPECT_EQ(QSet<QString>(ticks.begin(), ticks.end()).size(), ticks.size()) << shown;
        EXPECT_TRUE(std::is_sorted(ticks.begin(), ticks.end())) << shown;
        EXPECT_TRUE(ticks.front().startsWith(QString::fromStdString(WorkFormat::clock(test.segments.front().start))))
            << shown;
        EXPECT_TRUE(ticks.back().startsWith(QString::fromStdString(WorkFormat::clock(test.to)))) << shown;
    }
    // Where the minutes tell the ticks apart, they read as minutes.
    PerformanceStoryRow hour(storyRow("Greet", {{StretchKind::working, hm(5), hm(6)}}), hm(5), hm(6));
    const QStringList minutes = pieces<PerformanceAxis>(hour, "performanceAxis").front()->labels();
    EXPECT_EQ(minutes, (QStringList{QStringLiteral("05:00"), QStringLiteral("05:15"), QStringLiteral("05:30"),
                                     QStringLiteral("05:45"), QStringLiteral("06:00")}));
}

} // namespace
} // namespace quorl
