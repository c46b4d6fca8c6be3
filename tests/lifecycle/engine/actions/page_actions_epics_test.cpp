#include "core/json/state_json.h"
#include "lifecycle/engine/agent_message.h"
#include "page_actions_fixture.h"
#include "record/operations/epic_composition_operations.h"
#include "record/types/epic.h"
#include "record/types/event.h"
#include "record/types/input.h"
#include "record/types/item.h"

namespace quorl::testing {
namespace {

class PageActionsEpicsTest : public PageActionsTest {
protected:
    Epic epic(const QUuid &id) { return *runTask(store().fetch<Epic>(id)); }
    // A composed epic whose plan waits for the person's green light.
    Epic waitingPlan(const std::string &title)
    {
        Epic planned = epicRecord(title);
        planned.planHash = "plan-1";
        const Epic stored = runTask(store().insert(std::move(planned)));
        runTask(store().insert(inputRecord(InputKind::greenLight, stored.id)));
        return stored;
    }
};

Item inPhase(std::string title, bool placed)
{
    Item story = itemRecord(std::move(title), Resolution::story);
    if (placed)
        story.phaseID = QUuid::createUuid();
    return story;
}

TEST_F(PageActionsEpicsTest, ThePlanInstructionSaysWhatChangedOrWhoComposedTheEpic)
{
    Epic composed = epicRecord("Tea club");
    composed.id = fixedID("e1");
    Epic ofPlan = composed;
    ofPlan.itemID = fixedID("1a");
    Epic outOfDate = composed;
    outOfDate.planOutOfDateAt = Date{};
    const std::string id = lower(fixedID("e1"));
    const std::string rule = "Its stories are the person's choice: plan exactly these, all of them and no others (";
    const std::string closing = "Then call submit_plan: the plan goes to the person for their sign-off, and they "
                                "start the build. You do not run the epic; it gets a coordinator of its own when its "
                                "build starts.";
    struct Case {
        const char *name;
        Epic epic;
        std::vector<Item> stories;
        std::string instruction;
    };
    const std::vector<Case> cases{
        {"out of date, with new stories", outOfDate, {inPhase("Tins", true), inPhase("Jars", false)},
         "The person changed the stories of \u2018Tea club\u2019, so its plan is out of date and cannot be signed "
         "off. Update it with write_plan and epic_id "
             + id + ". New and in no phase yet: \u2018Jars\u2019. " + rule
             + "\u2018Tins\u2019, \u2018Jars\u2019), passing each one's item_id. " + closing},
        {"out of date, every story placed", outOfDate, {inPhase("Tins", true)},
         "The person changed the stories of \u2018Tea club\u2019, so its plan is out of date and cannot be signed "
         "off. Update it with write_plan and epic_id "
             + id + ". " + rule + "\u2018Tins\u2019), passing each one's item_id. " + closing},
        {"composed, one story", composed, {inPhase("Tins", false)},
         "The person put a story together as the epic \u2018Tea club\u2019 on Epics and asked you to plan it. The "
         "stories carry the intent: read them, and the code where it matters, then write the plan with write_plan "
         "and epic_id "
             + id
             + ": the epic's paragraph, phases cut by dependency with what each proves, and each story's touches "
               "and tests. "
             + rule + "\u2018Tins\u2019), passing each one's item_id. " + closing},
        {"of a plan item, again", ofPlan, {inPhase("Tins", true)},
         "The person asked for the plan of \u2018Tea club\u2019 to be written again. Revise it with write_plan and "
         "epic_id "
             + id + ". " + rule + "\u2018Tins\u2019), passing each one's item_id. " + closing},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LifecycleEngine::planEpicNow(c.epic, c.stories), c.instruction);
    }
    const std::vector<Item> three{inPhase("A", false), inPhase("B", false), inPhase("C", false)};
    EXPECT_TRUE(LifecycleEngine::planEpicNow(composed, three).starts_with("The person put 3 stories together"));
}

TEST_F(PageActionsEpicsTest, AComposedEpicGetsAPlannerOfItsOwnThenIsToldToUpdateThePlan)
{
    openEngine();
    const QUuid tins = runTask(store().insert(itemRecord("Tins", Resolution::story))).id;
    const QUuid jars = runTask(store().insert(itemRecord("Jars", Resolution::story))).id;
    const QUuid epicID = runTask(engine().composeEpic("Tea club", {tins, jars}));
    EXPECT_EQ(epic(epicID).title, "Tea club");
    EXPECT_EQ(reloads(), 1);

    EXPECT_EQ(failure(engine().planEpic(epicID)), "");
    const std::vector<RoleConversation> rows = planners(epicID);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].aboutKind, ConversationAboutKind::epic);
    const std::vector<std::string> opening = awaitTurns(rows[0].id, 1);
    EXPECT_NE(opening[0].find("# Planner\n\n### An epic the person composed"), std::string::npos);
    EXPECT_EQ(opening[0].find("You are the planner of one item."), std::string::npos);
    std::vector<Item> stories{*runTask(store().fetch<Item>(tins)), *runTask(store().fetch<Item>(jars))};
    const std::string instruction = LifecycleEngine::planEpicNow(epic(epicID), stories);
    EXPECT_NE(opening[0].find("## Now\n\n" + instruction), std::string::npos);
    EXPECT_EQ(reloads(), 2);

    EXPECT_EQ(failure(engine().planEpic(epicID)), "");
    EXPECT_EQ(planners(epicID).size(), 1u);
    EXPECT_EQ(awaitTurns(rows[0].id, 2).back(), fromPerson(AgentMessageKind::updatePlan, instruction));
    EXPECT_EQ(reloads(), 3);
}

TEST_F(PageActionsEpicsTest, ABuildStartWhosePlannerCouldNotCloseFinishesWhenStartedAgain)
{
    openEngine();
    const Epic tins = waitingPlan("Tins");
    const QUuid planner = QUuid::createUuid();
    row(planner, ConversationRole::planner, ConversationAbout{ConversationAboutKind::epic, tins.id});
    const QUuid ghost = fixedID("99");

    EXPECT_EQ(failure(engine().signOffEpic(ghost)), "The record has no epic " + lower(ghost) + ".");
    EXPECT_EQ(failure(engine().signOffAndStartBuild(ghost)), "No live epics row " + uppercaseUUID(ghost) + ".");
    EXPECT_EQ(failure(engine().startBuild(tins.id)),
              "\u2018Tins\u2019's plan is not signed off; sign it off before the build starts.");
    EXPECT_EQ(failure(engine().signOffEpic(tins.id)), "");
    EXPECT_TRUE(epic(tins.id).signedOffAt);
    EXPECT_EQ(failure(engine().signOffEpic(tins.id)), "\u2018Tins\u2019's plan is already signed off.");
    EXPECT_EQ(reloads(), 1);

    runSQL("CREATE TRIGGER keep_open BEFORE UPDATE OF closed_at ON conversations BEGIN SELECT RAISE(ABORT, 'the "
           "disk is full'); END;");
    const std::string first = failure(engine().startBuild(tins.id));
    EXPECT_TRUE(first.starts_with("The build start is recorded; the rest failed: ")) << first;
    EXPECT_TRUE(first.ends_with(" Do it again to finish.")) << first;
    EXPECT_TRUE(epic(tins.id).buildStartedAt);
    EXPECT_FALSE(planners(tins.id).front().closedAt);
    EXPECT_EQ(reloads(), 1);

    runSQL("DROP TRIGGER keep_open;");
    EXPECT_EQ(failure(engine().startBuild(tins.id)), "");
    EXPECT_TRUE(planners(tins.id).front().closedAt);
    const auto all = runTask(store().list<Event>());
    EXPECT_EQ(std::count_if(all.begin(), all.end(),
                            [&](const Event &event) {
                                return event.subjectID == tins.id && event.detail == "build started";
                            }),
              1);
    EXPECT_EQ(reloads(), 2);
    EXPECT_EQ(failure(engine().startBuild(tins.id)), "\u2018Tins\u2019's build has already started.");
    EXPECT_EQ(reloads(), 2);
}

TEST_F(PageActionsEpicsTest, APlanSentBackOfAFirstProposalReachesTheConversationThatSubmittedIt)
{
    const Conversation author = member(ConversationRole::planner);
    openEngine();
    row(author);
    Epic planned = epicRecord("Tins");
    planned.planHash = "plan-1";
    const Epic tins = runTask(store().insert(std::move(planned)));
    Input waiting = inputRecord(InputKind::greenLight, tins.id);
    waiting.openedBy = Party::conversation(author.id);
    runTask(store().insert(std::move(waiting)));

    EXPECT_EQ(failure(engine().sendBackPlan(tins.id, "Fewer phases.")), "");
    EXPECT_EQ(awaitTurns(author.id, 1),
              (std::vector<std::string>{fromPerson(AgentMessageKind::sentBack,
                                                   "The person sent the proposal for \u2018Tins\u2019 back:\n\nFewer "
                                                   "phases.\n\nRevise it with write_plan and epic_id "
                                                       + lower(tins.id) + ", then call submit_plan again.")}));
    EXPECT_EQ(failure(engine().sendBackPlan(tins.id, "Again.")), "This epic has no plan waiting for your sign-off.");
    EXPECT_EQ(reloads(), 1);
}

} // namespace
} // namespace quorl::testing
