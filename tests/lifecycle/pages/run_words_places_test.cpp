#include "conversations/recording_actions.h"
#include "lifecycle/models/lifecycle_clock.h"
#include "lifecycle/models/test_batch_runs.h"
#include "lifecycle/models/test_edits.h"
#include "lifecycle/models/tests_snapshot.h"
#include "lifecycle/pages/tests/tests_page_rules.h"
#include "lifecycle/views/test_detail.h"
#include "record/operations/finding_operations.h"
#include "record/operations/gate_run_operations.h"
#include "record/project_store.h"
#include "test_record_fixture.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

using Tone = TestLast::Tone;

// One run of a test after six passes, read in every place the Tests page
// and the test's pop-out show it: its line among the runs, the pop-out's
// action bar after Run now, the test's row and its folder's roll-up. Each
// place once said a word of its own for the same run ("skipped",
// "stopped 0s", "cut short", "never run").
class RunWordsPlacesTest : public TestRecordFixture {
protected:
    struct Places {
        std::string runList;
        std::string actionBar;
        TestLast row;
        TestLast folder;
    };

    struct RunState {
        const char *name;
        GateResult result;
        // The test's line in the run; none when the run left none.
        std::optional<TestResult> line;
        bool reran;
        // The warning a stop of Quorl or a spoiled checkout leaves.
        std::optional<std::string> warning;
    };

    Places placesOf(const RunState &state)
    {
        const ProjectTest test = addTest(std::string("greeting ") + state.name);
        for (int day = 1; day <= 6; ++day)
            addRun(test, daysAgo(day), TestResult::passed, 900);
        const GateRun run = addGate(GateKind::test, test.id, secondsAgo(30), std::nullopt, GateRequester::person);
        runTask(store->transaction([&](StoreSession &session) {
            std::vector<GateTestOutcome> outcomes;
            if (state.line)
                outcomes.push_back({test.id, *state.line, 900, state.reran});
            finishGate(session, run.id, state.result, outcomes, std::nullopt);
            if (state.warning)
                warn(session, EventSubjectKind::test, test.id, *state.warning, std::string("abc1234"));
        }));

        Places places;
        const TestDetail detail = runTask(TestDetail::load(test.id, store, now));
        places.runList = detail.runs.empty() ? std::string() : detail.runs.front().result;
        places.actionBar = runTask(TestEdits::runNow(test, acting, store)).outcome;
        const TestsSnapshot snapshot = runTask(TestsSnapshot::load(store, now));
        const auto row = std::find_if(snapshot.rows.begin(), snapshot.rows.end(),
                                      [&](const TestRow &candidate) { return candidate.id == test.id; });
        if (row == snapshot.rows.end())
            return places;
        places.row = testLast(*row, batches, "/work/shop");
        places.folder = folderLast({&*row}, [](const QUuid &) { return false; });
        return places;
    }

    std::shared_ptr<RecordingActions> acting = std::make_shared<RecordingActions>();
    const TestBatchRuns batches;
};

TEST_F(RunWordsPlacesTest, OneRunHasOneWordInEveryPlaceThatShowsIt)
{
    const std::string when = LifecycleClock::when(secondsAgo(30), now);
    const std::string spoiled = "Tests ran with uncommitted changes to tracked files (.quorl/project.json), so this "
                                "run does not count.";
    const std::string killed = "The test gate started 10:50 was cut short when Quorl stopped; nothing is running it "
                               "now. Run it again.";
    struct Case {
        RunState state;
        Places places;
    };
    const Case cases[] = {
        {{"green", GateResult::green, TestResult::passed, false, std::nullopt},
         {"passed", "passed 30s", {Tone::passed, when}, {Tone::passed, "all passed"}}},
        {{"green on a rerun", GateResult::green, TestResult::passed, true, std::nullopt},
         {"flaky", "flaky 30s", {Tone::flaky, when + " \u00b7 flaky"}, {Tone::passed, "all passed"}}},
        {{"red", GateResult::red, TestResult::failed, false, std::nullopt},
         {"failed", "failed 30s", {Tone::failed, when}, {Tone::failed, "1 failed"}}},
        // Run now over uncommitted edits: the run skips the test and stops.
        {{"over uncommitted edits", GateResult::aborted, TestResult::skipped, false, spoiled},
         {"stopped", "stopped 30s", {Tone::flaky, when + " \u00b7 stopped"}, {Tone::flaky, "1 stopped"}}},
        // A killed Quorl's run, ended at the next start, left no line.
        {{"cut short by a stop of Quorl", GateResult::aborted, std::nullopt, false, killed},
         {"stopped", "stopped 30s", {Tone::flaky, when + " \u00b7 stopped"}, {Tone::flaky, "1 stopped"}}},
    };
    for (const Case &one : cases) {
        SCOPED_TRACE(one.state.name);
        const Places places = placesOf(one.state);
        EXPECT_EQ(places.runList, one.places.runList);
        EXPECT_EQ(places.actionBar, one.places.actionBar);
        EXPECT_EQ(places.row, one.places.row) << places.row.text;
        EXPECT_EQ(places.folder, one.places.folder) << places.folder.text;
    }
}

} // namespace
} // namespace quorl::testing
