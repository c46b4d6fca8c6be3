#include "transitions_fixture.h"

#include "record/operations/build_review_operations.h"
#include "record/operations/environment_operations.h"
#include "record/operations/gate_run_operations.h"
#include "record/operations/item_removal_operations.h"
#include "record/operations/pick_up_operations.h"
#include "record/operations/plan_submission_operations.h"
#include "record/operations/planning_operations.h"
#include "record/operations/prototype_operations.h"
#include "record/operations/show_operations.h"
#include "record/operations/stage_completion_operations.h"

#include <functional>

namespace quorl::testing {
namespace {

// Each case builds the record it needs and hands back the refused call; the
// call must fail with exactly its sentence and leave every row as it was.
struct Refusal {
    std::string sentence;
    std::function<std::function<void()>()> arrange;
};

class RefusedTransitionsTest : public TransitionsTest {
protected:
    Item story(const std::string &title = "Sign in") { return addStory(title); }

    RecordedShow showOf(const Item &item, std::optional<QUuid> subtask = std::nullopt)
    {
        return recordShow(session(), item.id, subtask, m_surface.id, m_developer.id, "c1", "The page", std::nullopt,
                          {}, std::nullopt, std::nullopt);
    }
    Show judgedShow(ShowVerdict verdict)
    {
        const RecordedShow shown = showOf(story());
        return judge(session(), shown.show.id, verdict, std::nullopt);
    }
    std::function<void()> propose(const Item &item, ItemShape shape, std::vector<std::string> stories = {})
    {
        return [=, this] { proposeOutcome(session(), item.id, shape, "Outcome", stories, m_developer.id); };
    }
    Epic pickedUpEpic()
    {
        const Epic epic = buildingEpic("Accounts");
        return pickUpEpic(session(), epic.id, std::nullopt, std::nullopt);
    }

    // Made before any case, so that no refused call writes them.
    Surface m_surface = addSurface("Browser");
    RoleConversation m_developer = addConversation();
};

TEST_F(RefusedTransitionsTest, EachRefusalHasItsSentenceAndWritesNothing)
{
    const std::vector<Refusal> cases{
        // Stage completions.
        {"Draft is already complete.",
         [&] {
             const Item s = story();
             complete(session(), Stage::story(StoryStage::draft), s.id, Party::person());
             return [=, this] { complete(session(), Stage::story(StoryStage::draft), s.id, Party::person()); };
         }},
        {"'Idea' is not a story.",
         [&] {
             const Item item = addItem("Idea", Resolution::planned);
             return [=, this] { complete(session(), Stage::story(StoryStage::build), item.id, Party::quorl()); };
         }},
        // Planning.
        {"'Sign in' is already resolved.",
         [&] {
             const Item s = story();
             return [=, this] { resolve(session(), s.id, Resolution::wontDo, std::nullopt, Party::person()); };
         }},
        {"'Sign in' has left Planning; its description is no longer edited here.",
         [&] {
             const Item s = story();
             return [=, this] { editDescription(session(), s.id, "new"); };
         }},
        {"'Sign in' has left Planning.",
         [&] {
             const Item s = story();
             return [=, this] { setPlanning(session(), s.id, ItemShape::epic, PrototypeWish::none); };
         }},
        {"'Idea's outcome is proposed; Becomes and Prototype are fixed now.",
         [&] {
             const Item item = withOutcome(addItem("Idea"), ItemShape::story);
             return [=, this] { setPlanning(session(), item.id, std::nullopt, PrototypeWish::required); };
         }},
        {"A finding cannot be empty.",
         [&] {
             const Item item = addItem("Idea");
             return [=, this] { recordFinding(session(), item.id, " \n ", std::nullopt); };
         }},
        {"'Idea's outcome is signed off already; write it up.",
         [&] { return propose(signedOffItem("Idea", ItemShape::story), ItemShape::story); }},
        {"The person set 'Idea' to become an epic; propose within it.",
         [&] {
             Item item = addItem("Idea");
             item.becomes = ItemShape::epic;
             return propose(update(item), ItemShape::story);
         }},
        {"An epic outcome names the stories it will hold.",
         [&] { return propose(addItem("Idea"), ItemShape::epic); }},
        {"A story outcome is the story itself; it names no stories.",
         [&] { return propose(addItem("Idea"), ItemShape::story, {"One"}); }},
        {"An outcome's story cannot be empty.",
         [&] { return propose(addItem("Idea"), ItemShape::epic, {"One", "  "}); }},
        {"A question to the person is still open; the outcome waits for the answers.",
         [&] {
             const Item item = addItem("Idea");
             askPerson(item.id);
             return propose(item, ItemShape::story);
         }},
        {"3 questions to the person are still open; the outcome waits for the answers.",
         [&] {
             const Item item = addItem("Idea");
             for (const char *text : {"One?", "Two?", "Three?"})
                 askPerson(item.id, text);
             return propose(item, ItemShape::story);
         }},
        {"A prototype's direction waits on the person; the outcome waits for it.",
         [&] {
             const Item item = addItem("Idea");
             showOf(item);
             return propose(item, ItemShape::story);
         }},
        {"The person requires a prototype: show one and have its direction approved before proposing the outcome.",
         [&] {
             Item item = addItem("Idea");
             item.prototype = PrototypeWish::required;
             item = update(item);
             recordPrototype(session(), item.id, PrototypeMode::scratch, "/tmp/proto", std::nullopt, std::nullopt,
                             m_developer.id);
             return propose(item, ItemShape::story);
         }},
        {"'Idea' has no outcome to sign off; its planner proposes one when the discussion is complete.",
         [&] {
             const Item item = addItem("Idea");
             return [=, this] { signOff(session(), item.id); };
         }},
        {"A note on what to change cannot be empty.",
         [&] {
             const Item item = withOutcome(addItem("Idea"), ItemShape::story);
             return [=, this] { sendBackOutcome(session(), item.id, "  "); };
         }},
        // Deleting, dropping and reopening.
        {"'Plan' has left Planning.",
         [&] {
             const Item item = addItem("Plan", Resolution::planned);
             return [=, this] { deleteItem(session(), item.id); };
         }},
        {"'Late's build has started; it is no longer a draft.",
         [&] {
             const Item item = addItem("Plan");
             planEpic(item.id, "Early");
             Epic late = planEpic(item.id, "Late");
             late.signedOffAt = late.buildStartedAt = session().now();
             update(late);
             return [=, this] { deleteItem(session(), item.id); };
         }},
        {"'Idea' is not a story.",
         [&] {
             const Item item = addItem("Idea");
             return [=, this] { dropStory(session(), item.id, "Not needed", Party::person()); };
         }},
        {"Dropping a story needs its reason cannot be empty.",
         [&] {
             const Item s = story();
             return [=, this] { dropStory(session(), s.id, "\n", Party::person()); };
         }},
        {"'Sign in' is merged; it cannot be dropped.",
         [&] {
             const Item s = story();
             merge(session(), s.id, "m1", Party::person());
             return [=, this] { dropStory(session(), s.id, "Not needed", Party::person()); };
         }},
        {"'Idea' is not a story; only a story goes back to Planning.",
         [&] {
             const Item item = addItem("Idea");
             return [=, this] { unresolve(session(), item.id, std::nullopt, Party::person()); };
         }},
        {"'Sign in' is picked up; it cannot go back to Planning.",
         [&] {
             const Item s = story();
             pickUpStory(session(), s.id, addEnvironment().id, m_developer.id);
             return [=, this] { unresolve(session(), s.id, std::nullopt, Party::person()); };
         }},
        {"'Sign in' is in an epic's plan; take it out of the plan first.",
         [&] {
             Item s = story();
             s.epicID = addEpic("Accounts").id;
             update(s);
             return [=, this] { unresolve(session(), s.id, std::nullopt, Party::person()); };
         }},
        // Shows.
        {"That subtask belongs to another story.",
         [&] {
             const Item s = story();
             const Subtask other = addSubtask(story("Other").id, 0);
             return [=, this] { showOf(s, other.id); };
         }},
        {"This part of 'Sign in' is already waiting for a verdict.",
         [&] {
             const Item s = story();
             showOf(s);
             return [=, this] { showOf(s); };
         }},
        {"A show's commit cannot be empty.",
         [&] {
             const Item s = story();
             return [=, this] {
                 recordShow(session(), s.id, std::nullopt, m_surface.id, m_developer.id, " ", "The page",
                            std::nullopt, {}, std::nullopt, std::nullopt);
             };
         }},
        {"This show already has a verdict.",
         [&] {
             const Show show = judgedShow(ShowVerdict::approved);
             return [=, this] { approve(session(), show.id, std::nullopt); };
         }},
        {"This show has no open input.",
         [&] {
             const Show show = addShow(story().id, m_surface.id, m_developer.id);
             return [=, this] { sendBackShow(session(), show.id, "Again"); };
         }},
        {"'direction_right' is not a verdict on a look input.",
         [&] {
             const RecordedShow shown = showOf(story());
             return [=, this] { judge(session(), shown.show.id, ShowVerdict::directionRight, std::nullopt); };
         }},
        {"Only a signed-off show can be reopened.",
         [&] {
             const Show show = judgedShow(ShowVerdict::sentBack);
             return [=, this] { reopenSignoff(session(), show.id, "More", "Because", "c2", show.conversationID, {}); };
         }},
        {"A later show has superseded this one.",
         [&] {
             const Show show = judgedShow(ShowVerdict::approved);
             advance();
             showOf(session().require<Item>(show.storyID));
             return [=, this] { reopenSignoff(session(), show.id, "More", "Because", "c2", show.conversationID, {}); };
         }},
        {"What changed cannot be empty.",
         [&] {
             const Show show = judgedShow(ShowVerdict::approved);
             return [=, this] { reopenSignoff(session(), show.id, " ", "Because", "c2", show.conversationID, {}); };
         }},
        {"Why it needs another look cannot be empty.",
         [&] {
             const Show show = judgedShow(ShowVerdict::approved);
             return [=, this] { reopenSignoff(session(), show.id, "More", "", "c2", show.conversationID, {}); };
         }},
        // Build, review and merge.
        {"'Sign in' has a subtask the person has not approved; Build completes after its verdict.",
         [&] {
             const Item s = story();
             return [=, this] { completeBuild(session(), s.id, m_developer.id); };
         }},
        {"Build is already complete.",
         [&] {
             const Item s = story();
             complete(session(), Stage::story(StoryStage::subtasks), s.id, Party::quorl());
             const QUuid by = m_developer.id;
             completeBuild(session(), s.id, by);
             return [=, this] { completeBuild(session(), s.id, by); };
         }},
        {"Merged is already complete.",
         [&] {
             const Item s = story();
             merge(session(), s.id, "m1", Party::person());
             return [=, this] { merge(session(), s.id, "m2", Party::person()); };
         }},
        // Gate runs.
        {"A story gate runs on a story.",
         [&] {
             const Item item = addItem("Plan", Resolution::planned);
             return [=, this] { startGate(session(), GateKind::story, item.id, "c1", GateRequester::developer); };
         }},
        {"Run now runs an approved test.",
         [&] {
             const ProjectTest test = addTest("unit", TestStatus::retired);
             return [=, this] { startGate(session(), GateKind::test, test.id, "c1", GateRequester::person); };
         }},
        {"A gate run's commit cannot be empty.",
         [&] {
             const Epic epic = addEpic("Accounts");
             return [=, this] { startGate(session(), GateKind::epic, epic.id, "", GateRequester::quorl); };
         }},
        {"This gate run has already finished.",
         [&] {
             const GateRun run = startGate(session(), GateKind::epic, addEpic("Accounts").id, "c1",
                                           GateRequester::quorl);
             finishGate(session(), run.id, GateResult::red, {}, "/logs/1");
             return [=, this] { finishGate(session(), run.id, GateResult::green, {}, "/logs/2"); };
         }},
        {"'Sign in' is not a story.",
         [&] {
             Item s = story();
             const GateRun run = startGate(session(), GateKind::story, s.id, "c1", GateRequester::developer);
             const QUuid test = addTest("unit").id;
             s.resolution = Resolution::wontDo;
             update(s);
             return [=, this] {
                 finishGate(session(), run.id, GateResult::green, {{test, TestResult::passed, 10, false}}, "/log");
             };
         }},
        // Plans and re-plans.
        {"'Idea' is not a plan being written up.",
         [&] {
             const Item item = addItem("Idea", Resolution::wontDo);
             return [=, this] { submitItemPlan(session(), item.id, m_developer.id, std::nullopt); };
         }},
        {"'Idea's outcome is not signed off; the person signs it off before it is written up.",
         [&] {
             const Item item = withOutcome(addItem("Idea"), ItemShape::epic);
             return [=, this] { submitItemPlan(session(), item.id, m_developer.id, std::nullopt); };
         }},
        {"'Idea' becomes one epic: write it with write_plan, then send it.",
         [&] {
             const Item item = signedOffItem("Idea", ItemShape::epic);
             planEpic(item.id, "One");
             planEpic(item.id, "Two");
             return [=, this] { submitItemPlan(session(), item.id, m_developer.id, std::nullopt); };
         }},
        {"'Idea' becomes one story: write it with write_story, then send it.",
         [&] {
             const Item item = signedOffItem("Idea", ItemShape::story);
             planStory(item.id, "Loose");
             planEpic(item.id, "Stray");
             return [=, this] { submitItemPlan(session(), item.id, m_developer.id, std::nullopt); };
         }},
        {"What the re-plan changes cannot be empty.",
         [&] {
             const Epic epic = buildingEpic("Accounts");
             return [=, this] { rePlan(session(), epic.id, "h2", " ", m_developer.id, std::nullopt, std::nullopt); };
         }},
        {"A green_light input is already open on that.",
         [&] {
             const Epic epic = buildingEpic("Accounts");
             const QUuid by = m_developer.id;
             rePlan(session(), epic.id, "h2", "First", by, std::nullopt, std::nullopt);
             return [=, this] { rePlan(session(), epic.id, "h3", "Second", by, std::nullopt, std::nullopt); };
         }},
        {"This epic's re-plans wait for the person's sign-off.",
         [&] {
             const Epic epic = buildingEpic("Accounts");
             return [=, this] { rePlanGreenLit(session(), epic.id, "h2", "Split", m_developer.id, std::nullopt); };
         }},
        {"This epic has no plan waiting for your sign-off.",
         [&] {
             const Epic epic = buildingEpic("Accounts");
             return [=, this] { sendBackPlan(session(), epic.id, "Smaller"); };
         }},
        // Pick-up, environments and retro.
        {"'Accounts's build has not started.",
         [&] {
             const Epic epic = addEpic("Accounts", "hash");
             return [=, this] { pickUpEpic(session(), epic.id, std::nullopt, std::nullopt); };
         }},
        {"'Accounts' is already picked up.",
         [&] {
             const Epic epic = pickedUpEpic();
             return [=, this] { pickUpEpic(session(), epic.id, std::nullopt, m_developer.id); };
         }},
        {"Queued is already complete.",
         [&] {
             const Epic epic = buildingEpic("Accounts");
             complete(session(), Stage::epic(EpicStage::queued), epic.id, Party::person());
             return [=, this] { pickUpEpic(session(), epic.id, std::nullopt, m_developer.id); };
         }},
        {"'Idea' is not a story.",
         [&] {
             const Item item = addItem("Idea");
             const QUuid environment = addEnvironment().id;
             return [=, this] { pickUpStory(session(), item.id, environment, m_developer.id); };
         }},
        {"A report card cannot be empty.",
         [&] {
             const Epic epic = pickedUpEpic();
             return [=, this] { writeReportCard(session(), epic.id, "\n\t", m_developer.id); };
         }},
        {"Retro is already complete.",
         [&] {
             const Epic epic = pickedUpEpic();
             const QUuid by = m_developer.id;
             writeReportCard(session(), epic.id, "First card", by);
             return [=, this] { writeReportCard(session(), epic.id, "Second card", by); };
         }},
        {"\u2018Accounts\u2019 has no report card to tick off yet.",
         [&] {
             const Epic epic = pickedUpEpic();
             return [=, this] { closeRetro(session(), epic.id, true); };
         }},
        {"Disk returned is not negative.",
         [&] {
             const Environment environment = addEnvironment();
             return [=, this] { closeEnvironment(session(), environment.id, -1, "done"); };
         }},
    };
    for (const Refusal &refusal : cases) {
        SCOPED_TRACE(refusal.sentence);
        const std::function<void()> call = refusal.arrange();
        EXPECT_REFUSED(call(), refusal.sentence);
    }
}

TEST_F(RefusedTransitionsTest, AMissingRecordIsNamedByItsTable)
{
    const QUuid missing = QUuid::createUuid();
    const std::string id = missing.toString(QUuid::WithoutBraces).toUpper().toStdString();
    EXPECT_REFUSED(pickUpEpic(session(), missing, std::nullopt, std::nullopt), "No live epics row " + id + ".");
    EXPECT_REFUSED(startGate(session(), GateKind::phase, missing, "c1", GateRequester::quorl),
                   "No live phases row " + id + ".");
    const Item s = story();
    EXPECT_REFUSED(recordShow(session(), s.id, std::nullopt, missing, m_developer.id, "c1", "The page", std::nullopt,
                              {}, std::nullopt, std::nullopt),
                   "No live surfaces row " + id + ".");
}

} // namespace
} // namespace quorl::testing
