#include "lifecycle/engine/tools/re_plan_tool.h"
#include "plan_tools_fixture.h"
#include "support/wait_until.h"

#include <sqlite3.h>

namespace quorl::testing {
namespace {

class RePlanTool : public PlanToolsFixture {
protected:
    // An epic whose plan was written from its own Planning item and whose
    // build has started.
    QUuid startedEpic(std::string_view leading, bool signsOffRePlans = false)
    {
        const Item item = planItem("Plan " + std::string(leading), leading);
        const QUuid epicID = idIn(call("write_plan", plannerOf(item),
                                       planCall({storyEntry("Dialog"), storyEntry("Preview", "Screens")},
                                                {testEntry("Dialog")})),
                                  "epic");
        Epic epic = epicOf(epicID);
        epic.signedOffAt = clock.now();
        epic.buildStartedAt = clock.now();
        epic.coordinatorRePlans = signsOffRePlans;
        runTask(store->update(epic));
        return epicID;
    }
    JSONValue rePlan(const QUuid &epicID, const std::string &changes)
    {
        return call("re_plan", coordinatorOf(epicID), R"({"changes": )" + changes + "}");
    }
    std::string failure(const QUuid &epicID, const std::string &changes)
    {
        return failureOf([&] { rePlan(epicID, changes); });
    }

    const std::string provesMore
        = R"({"phases": [{"name": "Core", "proves": "it prints well"}, {"name": "Screens", "proves": "it shows"}]})";
    const std::string wholeChange = R"({"epic": {"title": "Printing, revised"},
        "phases": [{"name": "Core", "proves": "it prints well"}, {"name": "Screens", "proves": "it shows"}],
        "stories": [)" + storyEntry("Dialog") + ", " + storyEntry("Preview", "Screens") + ", "
                                    + storyEntry("Receipt", "Screens") + R"(],
        "subtasks": [{"story": "Receipt", "what": "the total", "judge": "its sum", "prototype": false}],
        "tests": [)" + testEntry("Receipt", "7e57a2") + "]}";
    static constexpr std::string_view waitingNote
        = "The re-plan waits for the person's sign-off: Quorl shows it above this conversation's composer and on "
          "Home. Say so in your reply, in a line. Stories it does not touch keep running.";
};

TEST_F(RePlanTool, CountsLinesAsMultisetsAndNamesStoriesLeftRunning)
{
    struct Case {
        std::string before;
        std::string after;
        std::int64_t added;
        std::int64_t removed;
    };
    const Case cases[] = {
        {"a\nb\nb", "b\nc", 1, 2},
        {"a\nb\nc", "a\nb\nc", 0, 0},
        {"a\nb\nc", "c\na\nb\n", 0, 0},
        {"a\n\n\nb\n", "a\nb", 0, 0},
        {"a\n  \nb", "a\nb", 0, 1},
        {"", "x\ny", 2, 0},
    };
    for (const Case &test : cases)
        EXPECT_EQ(lineChanges(test.before, test.after), std::make_pair(test.added, test.removed))
            << test.before << " → " << test.after;
    EXPECT_EQ(leftRunningNote({"Checkout form"}),
              "‘Checkout form’ had started and is no longer in the plan. Drop it now with drop_story, or put it back "
              "in the plan; do not leave a started story outside the epic.");
    EXPECT_EQ(leftRunningNote({"Checkout form", "Receipt"}),
              "‘Checkout form’, ‘Receipt’ had started and are no longer in the plan. Drop each now with drop_story, "
              "or put them back in the plan; do not leave a started story outside the epic.");
}

TEST_F(RePlanTool, RecordsAReplanInOneOfThreeShapes)
{
    // Waits for the person: the summary, the hash, the previous plan.
    const QUuid waiting = startedEpic("1a");
    const std::string before = planText(waiting);
    const JSONValue waited = rePlan(waiting, provesMore);
    EXPECT_TRUE(waited["changed"].boolean());
    EXPECT_EQ(text(waited, "summary"), "Re-plan of phases: 1 lines added, 1 removed.");
    EXPECT_EQ(text(waited, "plan_hash"), sha256(planText(waiting)));
    EXPECT_EQ(epicOf(waiting).planHash, std::optional<std::string>(text(waited, "plan_hash")));
    const std::vector<Input> open = openInputs(waiting);
    ASSERT_EQ(open.size(), 1U);
    EXPECT_EQ(idIn(waited, "green_light_input"), open[0].id);
    EXPECT_TRUE(waited["green_lit"].isNull());
    EXPECT_EQ(waited["checks"].array().size(), 1U);
    EXPECT_TRUE(waited["left_running"].isNull());
    EXPECT_EQ(text(waited, "note"), waitingNote);
    const std::vector<Event> rePlans = eventsOf(waiting, EventKind::rePlan);
    ASSERT_EQ(rePlans.size(), 1U);
    EXPECT_EQ(rePlans[0].detail, std::optional<std::string>("Re-plan of phases: 1 lines added, 1 removed."));
    EXPECT_EQ(rePlans[0].previousPlan, std::optional<std::string>(before));

    // While that waits, the next re-plan writes nothing.
    const std::string held = planText(waiting);
    EXPECT_EQ(failure(waiting, R"({"stories": [)" + storyEntry("Dialog") + "]}"),
              "A green_light input is already open on that.");
    EXPECT_EQ(planText(waiting), held);
    EXPECT_EQ(storiesIn(waiting).size(), 2U);
    EXPECT_FALSE(engine->rePlanHeld(waiting));

    // Signed off at once: the epic signs off its coordinator's re-plans, its
    // build has started and its own texts stay.
    const QUuid automatic = startedEpic("1b", true);
    const JSONValue signedOff = rePlan(automatic, provesMore);
    EXPECT_EQ(text(signedOff, "green_lit"), "automatically");
    EXPECT_TRUE(openInputs(automatic).empty());
    EXPECT_EQ(text(signedOff, "note"),
              "Signed off automatically: the person set this epic to sign off your re-plans. The re-plan is recorded "
              "as any other, with what changed. Quorl has told the epic's running developers. Say in your reply, in "
              "a line, what you changed and why.");
    // A change of the epic's own text always goes to the person.
    const JSONValue retitled = rePlan(automatic, R"({"epic": {"title": "Printed"}})");
    EXPECT_TRUE(retitled["green_lit"].isNull());
    EXPECT_EQ(text(retitled, "summary"), "Re-plan of the epic: 1 lines added, 1 removed.");
    EXPECT_EQ(openInputs(automatic).size(), 1U);

    // Unchanged: a paragraph that differs only by its trimmed ends.
    const QUuid same = startedEpic("1c");
    const JSONValue unchanged = rePlan(same, R"({"epic": {"paragraph": "Print pages.\n"}})");
    EXPECT_FALSE(unchanged["changed"].boolean());
    EXPECT_TRUE(unchanged["plan_hash"].isNull());
    EXPECT_TRUE(unchanged["checks"].isNull());
    EXPECT_EQ(text(unchanged, "note"), "The changes leave the plan as it was; nothing goes to the person.");
    EXPECT_TRUE(openInputs(same).empty());
    EXPECT_EQ(epicOf(same).paragraph, "Print pages.\n");
    EXPECT_FALSE(engine->rePlanHeld(same));

    // Reordering lines counts for nothing, yet it is a re-plan.
    const JSONValue reordered
        = rePlan(same, R"({"stories": [)" + storyEntry("Preview") + ", " + storyEntry("Dialog") + "]}");
    EXPECT_EQ(text(reordered, "summary"), "Re-plan of stories: 0 lines added, 0 removed.");
}

TEST_F(RePlanTool, RefusesBeforeItWritesAnything)
{
    const QUuid epicID = startedEpic("1a");
    const QUuid developer = add(conversationRecord(ConversationRole::developer)).id;
    Item preview = storiesIn(epicID)[1];
    preview.developerConversationID = developer;
    runTask(store->update(preview));
    const std::string before = planText(epicID);
    struct Case {
        std::string changes;
        std::string sentence;
    };
    const Case cases[] = {
        {R"({})", "re_plan needs at least one change."},
        {R"({"epic": {"title": "Printing", "paragraph": "Print pages."}})", "re_plan needs at least one change."},
        {R"({"epic": {"title": 4}})", "re_plan: changes.epic.title must be text."},
        {R"({"phases": []})", "A plan has at least one phase."},
        {R"({"stories": [{"title": "X", "focus": "f", "phase": "Nowhere"}]})", ""},
        {R"({"subtasks": [{"story": "Preview", "what": "w", "judge": "j", "prototype": false}]})",
         "re_plan: ‘Preview’ has started, so its subtasks are its developer's (write_subtasks). If the person's "
         "direction changes what it shows, pass their words on with message; what it shows, and whether it shows "
         "again, is its developer's call."},
    };
    for (const Case &test : cases) {
        const std::string sentence = failure(epicID, test.changes);
        if (test.sentence.empty())
            EXPECT_NE(sentence.find("Nowhere"), std::string::npos) << sentence;
        else
            EXPECT_EQ(sentence, test.sentence) << test.changes;
        EXPECT_EQ(planText(epicID), before);
        EXPECT_FALSE(engine->rePlanHeld(epicID));
    }
    // Tests of a started story may change, and a started story left out is
    // named in the answer.
    const JSONValue left = rePlan(epicID, R"({"stories": [)" + storyEntry("Dialog") + "]}");
    EXPECT_EQ(text(left, "left_running"),
              "‘Preview’ had started and is no longer in the plan. Drop it now with drop_story, or put it back in the "
              "plan; do not leave a started story outside the epic.");
}

TEST_F(RePlanTool, HoldsTheEpicThroughAFailedStepAndRecordsTheWholeReplanNextTime)
{
    // The summary of the same change made in one go.
    const QUuid reference = startedEpic("2a");
    const JSONValue whole = rePlan(reference, wholeChange);
    const std::string summary
        = "Re-plan of the epic, phases, stories, subtasks of ‘Receipt’, tests of ‘Receipt’: 8 lines added, 2 removed.";
    EXPECT_EQ(text(whole, "summary"), summary);
    EXPECT_FALSE(engine->rePlanHeld(reference));

    // Held while the call writes, released once the re-plan is recorded.
    // Another connection holds the record's write lock, so the first write
    // waits (reads go on beside it) and the held state lasts until the test
    // lets go, however fast the machine is.
    const QUuid inFlight = startedEpic("2b");
    sqlite3 *latch = nullptr;
    ASSERT_EQ(sqlite3_open(store->url().c_str(), &latch), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(latch, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    QCoro::Task<JSONValue> running = engine->perform(
        "re_plan", coordinatorOf(inFlight),
        ToolArguments("re_plan", JSONValue::decode(R"({"changes": )" + wholeChange + "}")));
    const bool held = waitUntil([&] { return engine->rePlanHeld(inFlight); });
    const bool waited = !running.isReady();
    sqlite3_exec(latch, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(latch);
    EXPECT_TRUE(held);
    EXPECT_TRUE(waited);
    EXPECT_EQ(text(runTask(std::move(running)), "summary"), summary);
    EXPECT_FALSE(engine->rePlanHeld(inFlight));

    const StepFailure cases[] = {
        {"3a", "BEFORE UPDATE ON epics WHEN NEW.title IS NOT OLD.title", "the epic", "Nothing was written."},
        {"3b", "BEFORE UPDATE ON phases", "its phases", "Already written: the epic; call re_plan again to finish."},
        {"3c", "BEFORE INSERT ON items", "its stories",
         "Already written: the epic, its phases; call re_plan again to finish."},
        {"3d", "BEFORE INSERT ON subtasks", "subtasks",
         "Already written: the epic, its phases, its stories; call re_plan again to finish."},
        {"3e", "BEFORE INSERT ON story_tests", "tests",
         "Already written: the epic, its phases, its stories, subtasks; call re_plan again to finish."},
        {"3f", "BEFORE INSERT ON events WHEN NEW.kind = 're_plan'", "the re-plan",
         "Already written: the epic, its phases, its stories, subtasks, tests; call re_plan again to finish."},
    };
    for (const StepFailure &test : cases) {
        const QUuid epicID = startedEpic(test.leading);
        const std::string before = planText(epicID);
        stoppedAt(test, "re_plan", [&] { return failure(epicID, wholeChange); });
        // Held for the queue from the first write on, and after the failure.
        EXPECT_TRUE(engine->rePlanHeld(epicID)) << test.label;
        EXPECT_TRUE(openInputs(epicID).empty());

        const JSONValue finished = rePlan(epicID, wholeChange);
        EXPECT_TRUE(finished["changed"].boolean()) << test.label;
        EXPECT_EQ(text(finished, "summary"), summary) << test.label;
        EXPECT_EQ(text(finished, "plan_hash"), sha256(planText(epicID)));
        const std::vector<Event> rePlans = eventsOf(epicID, EventKind::rePlan);
        ASSERT_EQ(rePlans.size(), 1U) << test.label;
        EXPECT_EQ(rePlans[0].previousPlan, std::optional<std::string>(before)) << test.label;
        EXPECT_EQ(openInputs(epicID).size(), 1U);
        EXPECT_FALSE(engine->rePlanHeld(epicID)) << test.label;
    }

    // A held re-plan whose rows already hold the whole change is finished by
    // a call that changes nothing more.
    const QUuid epicID = startedEpic("4a", true);
    refuse("refusing", "BEFORE INSERT ON events WHEN NEW.kind = 're_plan'");
    failure(epicID, provesMore);
    allow("refusing");
    const JSONValue finished = rePlan(epicID, "{}");
    EXPECT_EQ(text(finished, "summary"), "Re-plan of the plan: 1 lines added, 1 removed.");
    EXPECT_EQ(text(finished, "green_lit"), "automatically");
}

} // namespace
} // namespace quorl::testing
