#include "lifecycle/engine/snapshot/story_record_texts.h"

#include "conversations/lifecycle/work_format.h"
#include "lifecycle/engine/gates/gate_outcome.h"
#include "lifecycle/engine/gates/gate_report.h"
#include "record/queries/proof_queries.h"
#include "record/project_store.h"
#include "record/types/gate_run_test.h"
#include "work_record_fixture.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace std::chrono_literals;
using testing::runTask;

const Date recordNoon = Date(std::chrono::milliseconds(1772712000000)); // 5 Mar 2026, 12:00 UTC

StoryEntry recordStory(StoryColumn column, std::optional<std::int64_t> phase = std::nullopt)
{
    StoryEntry story;
    story.id = QUuid::createUuid();
    story.title = "Checkout";
    story.column = column;
    story.phase = phase;
    return story;
}

TEST(StoryRecordTexts, NotePerColumn)
{
    const std::string date = WorkFormat::date(recordNoon);
    struct Case {
        const char *name;
        StoryEntry story;
        std::optional<std::string> gateNote;
        std::string expected;
    };
    StoryEntry merged = recordStory(StoryColumn::done, 1);
    merged.mergedAt = recordNoon;
    StoryEntry onMain = recordStory(StoryColumn::history);
    onMain.reachedMain = recordNoon;
    const std::vector<Case> cases = {
        {"unallocated", recordStory(StoryColumn::unallocated, 2), std::nullopt, "unallocated"},
        {"planned without a phase", recordStory(StoryColumn::planned), std::nullopt, "planned"},
        {"planned in phase 2", recordStory(StoryColumn::planned, 1), std::nullopt, "phase 2 · planned"},
        {"next", recordStory(StoryColumn::next, 0), std::nullopt, "phase 1 · next"},
        {"in progress", recordStory(StoryColumn::inProgress), std::nullopt, "in progress"},
        {"proposed", recordStory(StoryColumn::proposed, 0), std::nullopt, "phase 1 · draft"},
        {"merged, its gate still running", merged, std::nullopt, "merged " + date},
        {"merged with its gate note", merged, "4 tests green on abc1234",
         "merged " + date + " · 4 tests green on abc1234"},
        {"merged without a date", recordStory(StoryColumn::done), std::nullopt, "merged "},
        {"on main", onMain, std::nullopt, "on main " + date},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StoryRecordTexts::note(c.story, c.gateNote), c.expected) << c.name;
}

TEST(StoryRecordTexts, WhereAndKickerFollowThePlace)
{
    WorkSnapshot snapshot;
    EpicEntry epic;
    epic.id = QUuid::createUuid();
    epic.title = "Payments";
    snapshot.epics.push_back(epic);
    const auto placed = [&](StoryColumn column, std::optional<std::int64_t> phase) {
        StoryEntry story = recordStory(column, phase);
        story.epicID = epic.id;
        return story;
    };
    StoryEntry high = recordStory(StoryColumn::unallocated);
    high.priority = ItemPriority::high;
    StoryEntry normal = recordStory(StoryColumn::unallocated);
    normal.priority = ItemPriority::normal;
    StoryEntry reached = recordStory(StoryColumn::history);
    reached.reachedMain = recordNoon;
    struct Case {
        const char *name;
        StoryEntry story;
        std::string where;
        std::string kicker;
    };
    const std::vector<Case> cases = {
        {"unallocated, high", high, "unallocated · high", "Story · unallocated · high priority"},
        {"unallocated, normal", normal, "unallocated · normal", "Story · unallocated · normal priority"},
        {"in progress on main", recordStory(StoryColumn::inProgress), "main", "Story · on main · in progress"},
        {"in progress in an epic", placed(StoryColumn::inProgress, 1), "Payments · phase 2",
         "Story · Payments · phase 2 · in progress"},
        {"planned in no epic", recordStory(StoryColumn::planned), "main", "Story · planned"},
        {"next in an epic", placed(StoryColumn::next, std::nullopt), "Payments", "Story · Payments · next"},
        {"done", placed(StoryColumn::done, 0), "Payments · phase 1", "Story · Payments · phase 1 · done"},
        {"proposed", placed(StoryColumn::proposed, 0), "Payments · phase 1", "Story · Payments · phase 1 · proposed"},
        {"history", reached, "main", "Story · on main " + WorkFormat::date(recordNoon)},
        {"history without a date", recordStory(StoryColumn::history), "main", "Story · on main "},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(StoryRecordTexts::where(c.story, snapshot), c.where) << c.name;
        EXPECT_EQ(StoryRecordTexts::kicker(c.story, snapshot), c.kicker) << c.name;
    }
}

TEST(StoryRecordTexts, SubtaskSymbolAndMeta)
{
    const Date shown = Date(std::chrono::milliseconds(QDateTime(QDate(2026, 3, 5), QTime(14, 5)).toMSecsSinceEpoch()));
    struct Case {
        const char *name;
        std::function<void(SubtaskEntry &)> shape;
        std::string symbol;
        std::string meta;
    };
    const std::vector<Case> cases = {
        {"idle", [](SubtaskEntry &) {}, "circle", "no surface"},
        {"idle prototype",
         [](SubtaskEntry &s) {
             s.prototype = true;
             s.surface = "Web";
         },
         "circle", "Web · prototype"},
        {"the focus", [](SubtaskEntry &s) { s.focus = true; }, "circle.dotted", "no surface · next"},
        {"shown, waiting on a direction",
         [shown](SubtaskEntry &s) {
             s.surface = "Web";
             s.shownAt = shown;
             s.waiting = InputKind::direction;
             s.focus = true;
         },
         "safari", "Web · shown 14:05 · your direction"},
        {"shown, waiting on a look",
         [shown](SubtaskEntry &s) {
             s.shownAt = shown;
             s.waiting = InputKind::look;
         },
         "eye", "no surface · shown 14:05 · your look"},
        {"waiting without a show", [](SubtaskEntry &s) { s.waiting = InputKind::signOff; }, "signature",
         "no surface"},
        {"signed off and still waiting",
         [shown](SubtaskEntry &s) {
             s.signedOffAt = recordNoon;
             s.shownAt = shown;
             s.waiting = InputKind::look;
         },
         "checkmark", "no surface · approved " + WorkFormat::date(recordNoon)},
    };
    for (const Case &c : cases) {
        SubtaskEntry subtask;
        subtask.what = "Card form";
        c.shape(subtask);
        EXPECT_EQ(StoryRecordTexts::subtaskSymbol(subtask), c.symbol) << c.name;
        EXPECT_EQ(StoryRecordTexts::subtaskMeta(subtask), c.meta) << c.name;
    }
}

TEST(StoryRecordTexts, TrailingTextsOfSubtasksAndGate)
{
    StoryEntry story = recordStory(StoryColumn::inProgress);
    EXPECT_EQ(StoryRecordTexts::gateTrailing(story), "no tests");
    story.tests = {{QUuid::createUuid(), "a", std::nullopt}, {QUuid::createUuid(), "b", std::nullopt}};
    EXPECT_EQ(StoryRecordTexts::gateTrailing(story), "2 tests");
    story.tests[0].expectedMs = 61000;
    EXPECT_EQ(StoryRecordTexts::gateTrailing(story), "2 tests · ~2 min");
    story.subtasks.resize(3);
    story.subtasks[1].signedOffAt = recordNoon;
    EXPECT_EQ(StoryRecordTexts::subtasksTrailing(story), "1 of 3 approved");
}

class StoryGateNoteTest : public testing::WorkRecordTest {
protected:
    // A merged story whose latest story gate run is `run`, over four tests.
    StoryEntry mergedWith(std::optional<GateResult> result, bool finished)
    {
        const Item story = addStory("Checkout");
        GateRun run(GateKind::story, story.id, "abc1234def5678", GateRequester::developer, clock.now(),
                    finished ? std::optional<Date>(clock.now()) : std::nullopt, result);
        run = add(run);
        for (int index = 0; index < 4; ++index) {
            const ProjectTest test = addSelectedTest(story.id, "test " + std::to_string(index), 1000);
            add(GateRunTest(run.id, test.id, TestResult::passed, 1000, false));
        }
        StoryEntry entry = recordStory(StoryColumn::done);
        entry.id = story.id;
        entry.mergedAt = clock.now();
        return entry;
    }
};

TEST_F(StoryGateNoteTest, NamesTheFinishedRunOfAMergedStory)
{
    struct Case {
        const char *name;
        std::optional<GateResult> result;
        bool finished;
        std::optional<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"green", GateResult::green, true, "4 tests green on abc1234"},
        {"red", GateResult::red, true, "4 tests red on abc1234"},
        {"aborted", GateResult::aborted, true, "4 tests aborted on abc1234"},
        {"still running", std::nullopt, false, std::nullopt},
    };
    for (const Case &c : cases) {
        const StoryEntry story = mergedWith(c.result, c.finished);
        EXPECT_EQ(runTask(StoryRecordTexts::gateNote(story, store)), c.expected) << c.name;
    }
}

TEST_F(StoryGateNoteTest, AStoryNotMergedReadsNothingAndAFailedReadIsThrown)
{
    StoryEntry story = mergedWith(GateResult::green, true);
    story.mergedAt.reset();
    // No store at all: a read would fail at once.
    EXPECT_EQ(runTask(StoryRecordTexts::gateNote(story, nullptr)), std::nullopt);
    story.mergedAt = clock.now();
    runTask(store->perform([](StoreSession &session) { session.database().execute("DROP TABLE gate_run_tests"); }));
    EXPECT_THROW(runTask(StoryRecordTexts::gateNote(story, store)), QuorlError);
}

// The story record's gate section showed only its tests' times ("greeting
// —") while the report the developer got of the same run said it was
// green: its latest run is shown in the report's word.
TEST_F(StoryGateNoteTest, TheLatestRunReadsInTheWordOfTheGatesReport)
{
    struct Case {
        std::optional<GateResult> result;
        std::string word;
    };
    const std::vector<Case> cases = {
        {GateResult::green, "green"},
        {GateResult::red, "red"},
        {GateResult::aborted, "aborted"},
        {std::nullopt, "running"},
    };
    for (const Case &c : cases) {
        StoryEntry story = mergedWith(c.result, c.result.has_value());
        story.column = StoryColumn::inProgress;
        story.mergedAt.reset();
        EXPECT_EQ(runTask(StoryRecordTexts::gateLast(story, store)), "Last run: " + c.word + " on abc1234") << c.word;
        const GateRun run = *runTask(store->perform(
            [&](StoreSession &session) { return latestGateRun(session, GateKind::story, story.id); }));
        if (run.isRunning())
            continue;
        EXPECT_TRUE(gateReport(GateOutcome{run, {}, {}, {}}, "Story gate").starts_with("Story gate is " + c.word + " on abc1234"))
            << c.word;
    }
    const Item untried = addStory("Untried");
    StoryEntry entry = recordStory(StoryColumn::planned);
    entry.id = untried.id;
    EXPECT_EQ(runTask(StoryRecordTexts::gateLast(entry, store)), std::nullopt) << "before its first run";
}

} // namespace
} // namespace quorl
