#include "lifecycle/engine/snapshot/performance_chart.h"

#include "lifecycle/engine/snapshot/work_snapshot.h"
#include "record/types/role_conversation.h"
#include "record/types/stretch.h"
#include "record_builders.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

using namespace std::chrono_literals;

// 2026-03-02 00:00 UTC, and times of that day.
const Date midnight = Date(std::chrono::milliseconds(1772409600000));
Date hm(int hour, int minute = 0)
{
    return midnight + std::chrono::hours(hour) + std::chrono::minutes(minute);
}

const QUuid someone = fixedID("99");

Stretch stretch(StretchKind kind, Date start, std::optional<Date> end, std::int64_t tokens = 0,
                QUuid subject = someone)
{
    Stretch made(StretchSubjectKind::story, subject, kind, start, end);
    made.tokens.input = tokens;
    return made;
}

GateRun chartRun(Date start, std::optional<Date> end, std::optional<GateResult> result, std::string commit = "a",
            GateKind kind = GateKind::story, QUuid subject = someone)
{
    return GateRun(kind, subject, std::move(commit), GateRequester::quorl, start, end, result);
}

TEST(PerformanceChartTest, PaintingLetsTheWeightierKindWinAndMergesTouchingPieces)
{
    using K = StretchKind;
    struct Case {
        const char *name;
        std::vector<Stretch> stretches;
        std::vector<PerformanceSegment> painted;
    };
    Stretch deleted = stretch(K::working, hm(10), hm(11));
    deleted.deletedAt = hm(12);
    const std::vector<Case> cases{
        {"working beats waiting for input",
         {stretch(K::working, hm(10), hm(11)), stretch(K::waitingForInput, hm(10, 30), hm(12))},
         {{K::working, hm(10), hm(11)}, {K::waitingForInput, hm(11), hm(12)}}},
        {"a gate inside work splits it",
         {stretch(K::working, hm(10), hm(12)), stretch(K::runningGate, hm(10, 30), hm(11))},
         {{K::working, hm(10), hm(10, 30)}, {K::runningGate, hm(10, 30), hm(11)}, {K::working, hm(11), hm(12)}}},
        {"touching pieces of a kind are one",
         {stretch(K::working, hm(10), hm(10, 30)), stretch(K::working, hm(10, 30), hm(11))},
         {{K::working, hm(10), hm(11)}}},
        {"a gap keeps two segments",
         {stretch(K::working, hm(10), hm(10, 30)), stretch(K::working, hm(10, 45), hm(11))},
         {{K::working, hm(10), hm(10, 30)}, {K::working, hm(10, 45), hm(11)}}},
        {"closed beats idle, held beats both",
         {stretch(K::idle, hm(10), hm(12)), stretch(K::quorlClosed, hm(10), hm(11)),
          stretch(K::heldByLimit, hm(10, 30), hm(11))},
         {{K::quorlClosed, hm(10), hm(10, 30)}, {K::heldByLimit, hm(10, 30), hm(11)}, {K::idle, hm(11), hm(12)}}},
        {"open runs to the end and early ones start at the window",
         {stretch(K::working, hm(7), hm(9)), stretch(K::waitingToTest, hm(20), std::nullopt)},
         {{K::working, hm(8), hm(9)}, {K::waitingToTest, hm(20), hm(22)}}},
        {"ending at the start, starting at the end, stopped and deleted paint nothing",
         {stretch(K::working, hm(6), hm(8)), stretch(K::working, hm(22), hm(23)), stretch(K::stopped, hm(9), hm(10)),
          deleted},
         {}},
        {"nothing at all", {}, {}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(PerformanceChart::paint(test.stretches, hm(8), hm(22)), test.painted);
    }
}

TEST(PerformanceChartTest, TokensCountWholeStretchesThatTouchTheWindowStoppedOnesToo)
{
    using K = StretchKind;
    Stretch deleted = stretch(K::working, hm(10), hm(11), 1000);
    deleted.deletedAt = hm(12);
    const std::vector<Stretch> stretches{
        stretch(K::working, hm(6), hm(8), 1),          // ends at the start: counts
        stretch(K::working, hm(22), hm(23), 10),       // starts at the end: not
        stretch(K::stopped, hm(9), hm(10), 100),       // stopped: counts
        stretch(K::working, hm(7), std::nullopt, 20),  // open across: counts whole
        stretch(K::idle, hm(5), hm(7, 59), 5000),      // before the window: not
        deleted,
    };
    EXPECT_EQ(PerformanceChart::tokens(stretches, hm(8), hm(22)), 121);
    EXPECT_EQ(PerformanceChart::tokens({}, hm(8), hm(22)), 0);
}

TEST(PerformanceChartTest, RepeatsAreGreenRunsOnACommitAlreadyGreenAndTheNoteSaysWhatThereIs)
{
    const std::vector<GateRun> runs{chartRun(hm(11), hm(12), GateResult::red, "B"), chartRun(hm(9), hm(10), GateResult::green, "A"),
                                    chartRun(hm(10), hm(11), GateResult::green, "A"),
                                    chartRun(hm(12), hm(13), GateResult::green, "B"), chartRun(hm(14), std::nullopt, std::nullopt, "B")};
    EXPECT_EQ(PerformanceChart::runCounts(runs), std::make_pair(std::int64_t(5), std::int64_t(1)));
    EXPECT_EQ(PerformanceChart::runCounts({}), std::make_pair(std::int64_t(0), std::int64_t(0)));

    struct Case {
        std::int64_t runs, repeats, tokens;
        std::optional<std::string> note;
    };
    const std::vector<Case> cases{
        {2, 1, 15300, "2 runs \u00b7 1 repeat \u00b7 15k tokens"},
        {1, 0, 0, "1 run"},
        {0, 0, 0, std::nullopt},
        {0, 0, 1, "1 tokens"},
        {3, 2, 1'200'000, "3 runs \u00b7 2 repeats \u00b7 1.2M tokens"},
    };
    for (const Case &test : cases) {
        PerformanceRow row;
        row.runs = test.runs;
        row.repeats = test.repeats;
        row.tokens = test.tokens;
        EXPECT_EQ(row.note(), test.note) << test.runs << " " << test.repeats << " " << test.tokens;
    }
}

TEST(PerformanceChartTest, TheGateQueueStepsFromTheStartAndDropsWhatLiesOutside)
{
    using Points = std::vector<GateQueuePoint>;
    struct Case {
        const char *name;
        std::vector<PerformanceChart::Range> waiting;
        std::vector<PerformanceChart::Range> running;
        Points points;
    };
    const std::vector<Case> cases{
        {"nothing", {}, {}, {{hm(8), 0, 0}}},
        {"one run", {}, {{hm(9), hm(9, 20)}}, {{hm(8), 0, 0}, {hm(9), 0, 1}, {hm(9, 20), 0, 0}}},
        {"running since before and still", {}, {{hm(7), hm(10)}}, {{hm(8), 0, 1}}},
        {"starting at the end", {}, {{hm(10), hm(11)}}, {{hm(8), 0, 0}}},
        {"ending at the start", {{hm(7), hm(8)}}, {}, {{hm(8), 0, 0}}},
        {"two at once and a cancelling moment",
         {{hm(8, 30), hm(9)}, {hm(8, 40), hm(9, 10)}},
         {{hm(9), hm(9, 30)}},
         {{hm(8), 0, 0}, {hm(8, 30), 1, 0}, {hm(8, 40), 2, 0}, {hm(9), 1, 1}, {hm(9, 10), 0, 1}, {hm(9, 30), 0, 0}}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(PerformanceChart::queuePoints(test.waiting, test.running, hm(8), hm(10)), test.points);
    }
    EXPECT_EQ(PerformanceChart::merged({{hm(10, 5), hm(10, 20)}, {hm(10), hm(10, 10)}, {hm(10, 20), hm(10, 30)},
                                        {hm(11), hm(11, 5)}}),
              (std::vector<PerformanceChart::Range>{{hm(10), hm(10, 30)}, {hm(11), hm(11, 5)}}));
}

TEST(PerformanceChartTest, AGateLineHasTheMedianOfFinishedRunsAndATotalUpToTheEnd)
{
    const Date to = hm(12);
    struct Case {
        const char *name;
        std::vector<GateRun> runs;
        std::optional<double> median;
        double total;
        bool running;
    };
    const std::vector<Case> cases{
        {"three finished",
         {chartRun(hm(9), hm(9, 1), GateResult::green), chartRun(hm(9), hm(9, 2), GateResult::red),
          chartRun(hm(9), hm(9, 5), GateResult::green)},
         120, 480, false},
        {"two finished", {chartRun(hm(9), hm(9, 1), GateResult::green), chartRun(hm(9), hm(9, 2), GateResult::red)}, 90, 180,
         false},
        {"only one running", {chartRun(hm(11), std::nullopt, std::nullopt)}, std::nullopt, 3600, true},
        {"two and one running since before the window",
         {chartRun(hm(9), hm(9) + 100s, GateResult::green), chartRun(hm(10), hm(10) + 200s, GateResult::green),
          chartRun(to - 50s, std::nullopt, std::nullopt)},
         150, 350, true},
        {"one ended before it began, the clock set back while it ran",
         {chartRun(hm(9), hm(9, 5), GateResult::green), chartRun(hm(10), hm(9), GateResult::green)}, 300, 300,
         false},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        const std::optional<GateTableRow> row = PerformanceChart::gateRow(someone, "Epic gate", test.runs, to);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->runs, std::int64_t(test.runs.size()));
        EXPECT_EQ(row->median, test.median);
        EXPECT_DOUBLE_EQ(row->total, test.total);
        EXPECT_EQ(row->running, test.running);
    }
    EXPECT_FALSE(PerformanceChart::gateRow(someone, "Epic gate", {}, to));
}

// An epic of the record with two phases, a story in neither and one whose
// phase the epic does not have, seen through a snapshot made by hand.
class EpicChartTest : public RecordFixture {
protected:
    EpicChartTest()
    {
        epic = add(epicRecord("Login"), "e1");
        first = add(phaseRecord(epic.id, 0, "First"), "a1");
        second = add(phaseRecord(epic.id, 1, "Second"), "a2");
        entry.id = epic.id;
        entry.title = "Login";
        entry.column = EpicColumn::inProgress;
        entry.phases = {{first.id, 0, "First", {}, {}, {}, {}}, {second.id, 1, "Second", {}, {}, {}, {}},
                        {fixedID("a3"), 2, "Empty", {}, {fixedID("77")}, {}, {}}};
        story("Form", "51", first.id);
        story("Reset", "52", second.id);
        story("Copy", "53", std::nullopt, fixedID("c3"));
        story("Stray", "54", fixedID("a9"));
    }
    void story(const std::string &title, std::string_view leading, std::optional<QUuid> phase,
               std::optional<QUuid> developer = std::nullopt)
    {
        Item item = itemRecord(title, Resolution::story);
        item.epicID = epic.id;
        item = add(std::move(item), leading);
        StoryEntry made;
        made.id = item.id;
        made.title = title;
        made.epicID = epic.id;
        made.phaseID = phase;
        made.developerConversationID = developer;
        snapshot.stories.push_back(made);
        entry.stories.push_back(item.id);
        for (PhaseEntry &known : entry.phases)
            if (phase && known.id == *phase)
                known.stories.push_back(item.id);
    }
    PerformanceChart chart(Date now)
    {
        snapshot.epics = {entry};
        return runTask(PerformanceChart::epic(entry, std::make_shared<const WorkSnapshot>(snapshot), store, now));
    }

    Epic epic = epicRecord("Login");
    Phase first = phaseRecord(QUuid(), 0, "");
    Phase second = phaseRecord(QUuid(), 1, "");
    EpicEntry entry;
    WorkSnapshot snapshot;
};

TEST_F(EpicChartTest, TheChartGroupsStoriesByPhaseAndCountsTheirRunsTokensAndGates)
{
    const Date now = hm(20);
    add(stretch(StretchKind::working, hm(9), hm(10), 300, epic.id));
    add(stretch(StretchKind::working, hm(10), hm(11), 15000, fixedID("51")));
    add(stretch(StretchKind::waitingToTest, hm(11), hm(11, 30), 0, fixedID("51")));
    add(chartRun(hm(12), hm(12, 10), GateResult::green, "A", GateKind::story, fixedID("51")));
    add(chartRun(hm(13), hm(13, 20), GateResult::green, "A", GateKind::story, fixedID("51")));
    add(chartRun(hm(14), std::nullopt, std::nullopt, "B", GateKind::phase, first.id));
    add(chartRun(hm(15), hm(15, 30), GateResult::red, "C", GateKind::release, fixedID("88")));
    add(chartRun(now - 25h, now - 24h + 30min, GateResult::green, "Z", GateKind::epic, epic.id));
    // Begun before the window: in Form's gate line, not in its bar.
    add(chartRun(now - 25h, now - 23h, GateResult::green, "A", GateKind::story, fixedID("51")));
    // Form's conversation waits with Form, counting once; Copy waits beside.
    RoleConversation about = conversationRecord();
    about.aboutKind = ConversationAboutKind::story;
    about.aboutID = fixedID("51");
    about = add(std::move(about), "c1");
    add(stretch(StretchKind::waitingToTest, hm(11, 15), hm(11, 45), 0, about.id));
    add(stretch(StretchKind::waitingToTest, hm(11, 10), hm(11, 20), 0, fixedID("53")));

    const PerformanceChart made = chart(now);
    EXPECT_EQ(made.to, now);
    EXPECT_EQ(made.from, now - 24h);
    ASSERT_TRUE(made.lead);
    EXPECT_EQ(made.lead->name, "Coordinator");
    EXPECT_EQ(made.lead->tokens, 300);
    std::vector<std::string> titles;
    for (const PerformanceGroup &group : made.groups)
        titles.push_back(group.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Login \u00b7 phase 1", "Login \u00b7 phase 2", "Login"}));
    const PerformanceRow &form = made.groups[0].rows.at(0);
    EXPECT_EQ(form.note(), "2 runs \u00b7 1 repeat \u00b7 15k tokens");
    EXPECT_FALSE(form.notStarted);
    EXPECT_TRUE(made.groups[1].rows.at(0).notStarted);
    // Copy has a developer, so it has started though it has no stretch.
    EXPECT_FALSE(made.groups[2].rows.at(0).notStarted);
    EXPECT_EQ(made.rows().size(), 4u);

    std::vector<std::string> gates;
    for (const GateTableRow &row : made.gates)
        gates.push_back(row.name + (row.running ? " running" : ""));
    // The epic gate began before the window and ended inside it.
    EXPECT_EQ(gates, (std::vector<std::string>{"Story gate \u00b7 Form", "Phase 1 gate running", "Epic gate"}));
    EXPECT_EQ(made.gates.front().runs, 3);
    EXPECT_DOUBLE_EQ(made.gates.back().total, 5400);
    const std::vector<GateQueuePoint> curve(made.queue.begin(), made.queue.begin() + 7);
    EXPECT_EQ(curve, (std::vector<GateQueuePoint>{{made.from, 0, 2},
                                                  {now - 24h + 30min, 0, 1},
                                                  {now - 23h, 0, 0},
                                                  {hm(11), 1, 0},
                                                  {hm(11, 10), 2, 0},
                                                  {hm(11, 20), 1, 0},
                                                  {hm(11, 45), 0, 0}}));
}

TEST_F(EpicChartTest, AFinishedEpicEndsAtItsLastActivityAndAGoneOneIsASentence)
{
    const Date later = hm(18) + 72h;
    entry.column = EpicColumn::history;
    EXPECT_EQ(chart(later).to, later) << "no stretch at all";
    add(stretch(StretchKind::working, hm(10), hm(18), 0, fixedID("52")));
    struct Case {
        EpicColumn column;
        bool live;
        Date to;
    };
    for (const Case &test : std::vector<Case>{{EpicColumn::history, false, hm(18)},
                                              {EpicColumn::retro, false, hm(18)},
                                              {EpicColumn::history, true, later},
                                              {EpicColumn::inProgress, false, later}}) {
        entry.column = test.column;
        entry.live = test.live;
        const PerformanceChart made = chart(later);
        EXPECT_EQ(made.to, test.to) << int(test.column) << test.live;
        EXPECT_EQ(made.from, test.to - 24h);
    }
    remove<Epic>(epic.id);
    snapshot.epics = {entry};
    EXPECT_EQ(failureOf([&] {
        runTask(PerformanceChart::epic(entry, std::make_shared<const WorkSnapshot>(snapshot), store, later));
    }),
        "This epic is no longer in the record.");
}

} // namespace
} // namespace quorl::testing
