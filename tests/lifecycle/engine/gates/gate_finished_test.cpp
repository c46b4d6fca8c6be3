#include "engine_fixture.h"

#include "app/conversations/conversation_runtime.h"
#include "core/quorl_error.h"
#include "lifecycle/engine/agent_message.h"
#include "lifecycle/engine/gates/gate_outcome.h"
#include "lifecycle/engine/gates/gate_report.h"
#include "record/operations/conversation_operations.h"
#include "record/queries/person_queries.h"
#include "record/queries/work_queries.h"
#include "record_builders.h"

namespace quorl::testing {
namespace {

namespace fs = std::filesystem;

const std::string commit = "c0ffee1234567890c0ffee1234567890c0ffee12";
const std::string notApproved = "\u2018Login\u2019 is selected but retired: it was not run and does not count.";
const std::string unprovedText =
    "\n\nA selected test did not run, so the gate proves less than the plan says. Have the project manager approve "
    "it (message it), or drop it with change_tests and say why; then run the gate again.";

// A session whose conversations each work in a folder of their own, so a
// test closes one by removing its folder; what the engine sends is kept by
// the recording agent client.
class GateFinishedTest : public EngineTest {
protected:
    GateFinishedTest()
    {
        openProject(false);
        epic = runTask(store().insert(epicRecord("Cart")));
        phase = runTask(store().insert(phaseRecord(epic.id, 1, "Basket")));
        failing = runTask(store().insert(testRecord("Cart total")));
    }

    std::shared_ptr<ConversationRuntime> open(ConversationRole role, const std::string &folder,
                                              std::optional<ConversationAbout> about = std::nullopt)
    {
        const auto made = conversation(role, std::nullopt, makeProject(folder));
        const QUuid id = made->id();
        runTask(store().perform([id, role, about](StoreSession &session) {
            return openConversation(session, id, role, about, Provider::claude, std::nullopt);
        }));
        return made;
    }
    void close(const std::string &folder) { fs::remove_all(home / folder); }

    Item story(const std::string &title, const std::optional<QUuid> &developer, bool inPhase = true)
    {
        Item made = itemRecord(title, Resolution::story);
        made.epicID = epic.id;
        made.phaseID = inPhase ? std::optional(phase.id) : std::nullopt;
        made.developerConversationID = developer;
        return runTask(store().insert(made));
    }

    GateOutcome outcome(GateKind kind, const QUuid &subject, GateResult result,
                        std::vector<std::string> warnings = {}) const
    {
        GateRun run(kind, subject, commit, GateRequester::developer, Date{}, Date{}, result);
        std::vector<GateOutcome::Test> tests;
        const TestResult each = result == GateResult::green ? TestResult::passed : TestResult::failed;
        tests.push_back({failing, GateTestOutcome{failing.id, each, 10, false}, std::nullopt, std::nullopt});
        return GateOutcome{run, tests, {}, std::move(warnings)};
    }
    void finished(const GateOutcome &done, std::optional<QUuid> notify = std::nullopt)
    {
        client.dispatches.clear();
        runTask(engine().gateFinished(done, notify));
    }

    // What each conversation was sent, in order, as message bodies.
    std::vector<std::pair<QUuid, std::string>> sent() const
    {
        std::vector<std::pair<QUuid, std::string>> result;
        const std::string open = AgentMessage::quorl(AgentMessageKind::gate, "").text();
        const std::string head = open.substr(0, open.find('\n') + 1);
        const std::string tail = "\n</quorl-agent-message>";
        for (const auto &dispatch : client.dispatches) {
            std::string text = dispatch.request.text;
            EXPECT_TRUE(text.starts_with(head) && text.ends_with(tail)) << text;
            text = text.substr(head.size(), text.size() - head.size() - tail.size());
            result.emplace_back(dispatch.conversation, text);
        }
        return result;
    }

    struct FixItem {
        Item item;
        std::vector<Input> open;
    };
    std::vector<FixItem> fixItems(const std::optional<Phase> &of)
    {
        const std::string title = fixTitle(epic, of);
        return runTask(store().perform([title, id = epic.id](StoreSession &session) {
            std::vector<FixItem> found;
            for (Item &item : items(session, ResolutionFilter::any(), id))
                if (item.title == title)
                    found.push_back({item, inputsAbout(session, item.id, true)});
            return found;
        }));
    }

    Epic epic = epicRecord("Cart");
    Phase phase = phaseRecord(QUuid(), 1, "Basket");
    ProjectTest failing = testRecord("Cart total");
};

using Sent = std::vector<std::pair<QUuid, std::string>>;

TEST_F(GateFinishedTest, AStoryGateTellsTheAskerOnceAndTheCoordinatorOnlyOfWhatDidNotRun)
{
    const auto developer = open(ConversationRole::developer, "dev");
    const auto coordinator = open(ConversationRole::coordinator, "coord", ConversationAbout{ConversationAboutKind::epic, epic.id});
    const Item item = story("Checkout", developer->id());
    const std::string label = "The story gate of \u2018Checkout\u2019";
    const std::string fix = "\n\nFix it, commit, and run the gate again with run_gate.";

    const struct {
        const char *name;
        GateResult result;
        std::vector<std::string> warnings;
        bool fixSentence;
        bool coordinatorTold;
    } cases[] = {
        {"red", GateResult::red, {}, true, false},
        {"aborted", GateResult::aborted, {}, false, false},
        {"green with a test not run", GateResult::green, {notApproved}, false, true},
    };
    for (const auto &each : cases) {
        const GateOutcome done = outcome(GateKind::story, item.id, each.result, each.warnings);
        finished(done, developer->id());
        const std::string text = gateReport(done, label) + (each.fixSentence ? fix : "");
        Sent expected{{developer->id(), text}};
        if (each.coordinatorTold)
            expected.emplace_back(coordinator->id(), text + unprovedText);
        EXPECT_EQ(sent(), expected) << each.name;
    }
}

TEST_F(GateFinishedTest, ARedPhaseGateGoesToOpenDevelopersThenTheCoordinatorThenOneFixItem)
{
    const auto first = open(ConversationRole::developer, "first");
    const auto second = open(ConversationRole::developer, "second");
    const auto coordinator = open(ConversationRole::coordinator, "coord", ConversationAbout{ConversationAboutKind::epic, epic.id});
    story("One", first->id());
    story("Two", second->id());
    story("Elsewhere", std::nullopt, false);
    const GateOutcome red = outcome(GateKind::phase, phase.id, GateResult::red);
    const std::string label = "The gate of phase 2 of \u2018Cart\u2019";
    const std::string report = gateReport(red, label);
    const std::string developerText = report
                                      + "\n\nFix it on the epic branch through your story; the gate runs again on "
                                        "the next merge, or when you run it with run_gate.";

    finished(red);
    EXPECT_EQ(sent(), (Sent{{first->id(), developerText}, {second->id(), developerText}}));
    EXPECT_TRUE(fixItems(phase).empty());

    close("first");
    close("second");
    finished(red);
    EXPECT_EQ(sent(), (Sent{{coordinator->id(),
                             report + "\n\nNo developer of its stories is open, so this is yours. Read the failing logs "
                                      "first. If it is setup or a flake, fix that and run the gate again with run_gate. "
                                      "If it is the code, re_plan a fix story on the epic branch. Do not hand it to "
                                      "the person or the project manager."}}));
    EXPECT_TRUE(fixItems(phase).empty());

    close("coord");
    finished(red);
    EXPECT_TRUE(sent().empty());
    const auto opened = fixItems(phase);
    ASSERT_EQ(opened.size(), 1u);
    const Item &item = opened.front().item;
    EXPECT_EQ(item.title, "Fix the red gate of phase 2 of \u2018Cart\u2019");
    EXPECT_EQ(item.body, report + "\n\nNo developer of its stories is open. Fix it on the epic branch: as a story, "
                                  "this starts there.");
    EXPECT_EQ(item.priority, ItemPriority::high);
    EXPECT_EQ(item.rank, 0);
    EXPECT_EQ(item.sourceKind, ItemSourceKind::story);
    EXPECT_EQ(item.epicID, epic.id);
    EXPECT_FALSE(item.phaseID);
    EXPECT_FALSE(item.resolution);
    ASSERT_EQ(opened.front().open.size(), 1u);
    EXPECT_EQ(opened.front().open.front().kind, InputKind::investigate);
    EXPECT_EQ(opened.front().open.front().holdsUp, phase.id);

    // A second red run, even with another report, writes nothing.
    finished(outcome(GateKind::phase, phase.id, GateResult::red, {"Something else."}));
    const auto again = fixItems(phase);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again.front().item, item);

    // Green withdraws it; an aborted run would have touched nothing.
    finished(outcome(GateKind::phase, phase.id, GateResult::aborted));
    EXPECT_EQ(fixItems(phase).front().open.size(), 1u);
    finished(outcome(GateKind::phase, phase.id, GateResult::green));
    const auto withdrawn = fixItems(phase);
    ASSERT_EQ(withdrawn.size(), 1u);
    EXPECT_EQ(withdrawn.front().item.resolution, Resolution::wontDo);
    EXPECT_TRUE(withdrawn.front().open.empty());
    EXPECT_TRUE(fixItems(std::nullopt).empty());
}

TEST_F(GateFinishedTest, TheFirstMessageToAConversationWins)
{
    const auto coordinator = open(ConversationRole::coordinator, "coord", ConversationAbout{ConversationAboutKind::epic, epic.id});
    story("One", std::nullopt);
    const std::string phaseLabel = "The gate of phase 2 of \u2018Cart\u2019";
    const std::string epicLabel = "The epic gate of \u2018Cart\u2019";

    const GateOutcome red = outcome(GateKind::phase, phase.id, GateResult::red);
    finished(red, coordinator->id());
    EXPECT_EQ(sent(), (Sent{{coordinator->id(), gateReport(red, phaseLabel)}}));
    EXPECT_TRUE(fixItems(phase).empty());

    const GateOutcome green = outcome(GateKind::phase, phase.id, GateResult::green, {notApproved});
    finished(green, coordinator->id());
    EXPECT_EQ(sent(), (Sent{{coordinator->id(), gateReport(green, phaseLabel)}}));

    finished(green);
    EXPECT_EQ(sent(), (Sent{{coordinator->id(), "Phase 2 of \u2018Cart\u2019 ended: its gate is green on c0ffee1.\n\n"
                                                    + gateReport(green, phaseLabel) + unprovedText
                                                    + "\n\nDoes the rest of the plan still fit what you now know? "
                                                      "If it does, say so in a line. If not, change it with re_plan."}}));

    const GateOutcome epicGreen = outcome(GateKind::epic, epic.id, GateResult::green);
    finished(epicGreen);
    EXPECT_EQ(sent(), (Sent{{coordinator->id(), "\u2018Cart\u2019 is ready: its epic gate is green on c0ffee1.\n\n"
                                                "Its going out is Releases' now. Quorl starts the retro; see the "
                                                "report card written."}}));
    finished(outcome(GateKind::epic, epic.id, GateResult::aborted));
    EXPECT_TRUE(sent().empty());
}

TEST_F(GateFinishedTest, AFixItemIsWrittenWholeOrNotAtAllAndAHalfWrittenOneIsMended)
{
    story("One", std::nullopt);
    const GateOutcome red = outcome(GateKind::epic, epic.id, GateResult::red);
    const auto sql = [&](const std::string &text) {
        runTask(store().perform([text](StoreSession &session) { session.database().execute(text); }));
    };

    // The input cannot be written: neither is the item.
    sql("CREATE TRIGGER refuse_inputs BEFORE INSERT ON inputs BEGIN SELECT RAISE(ABORT, 'no inputs today'); END");
    EXPECT_THROW(finished(red), std::exception);
    EXPECT_TRUE(fixItems(std::nullopt).empty());
    sql("DROP TRIGGER refuse_inputs");

    // An item left without its input by an older build gets one.
    Item half = itemRecord(fixTitle(epic, std::nullopt));
    half.epicID = epic.id;
    half = runTask(store().insert(half));
    finished(red);
    const auto mended = fixItems(std::nullopt);
    ASSERT_EQ(mended.size(), 1u);
    EXPECT_EQ(mended.front().item.id, half.id);
    ASSERT_EQ(mended.front().open.size(), 1u);
    EXPECT_EQ(mended.front().open.front().kind, InputKind::investigate);
    EXPECT_EQ(mended.front().open.front().holdsUp, epic.id);

    finished(outcome(GateKind::epic, epic.id, GateResult::green));
    const auto withdrawn = fixItems(std::nullopt);
    ASSERT_EQ(withdrawn.size(), 1u);
    EXPECT_EQ(withdrawn.front().item.resolution, Resolution::wontDo);
}

} // namespace
} // namespace quorl::testing
