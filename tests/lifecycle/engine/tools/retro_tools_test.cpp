#include "core/time/interface_locale.h"
#include "pick_up_fixture.h"

#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "app/conversations/conversation_runtime.h"
#include "conversations/conversation_time.h"
#include "record/types/epic.h"
#include "record/types/gate_run.h"
#include "record/types/item.h"
#include "record/types/note.h"
#include "record/queries/person_queries.h"
#include "record/types/role_conversation.h"
#include "record/operations/stage_completion_operations.h"
#include "support/failure_of.h"

#include <QLocale>
#include <QTimeZone>

namespace quorl::testing {
namespace {

namespace fs = std::filesystem;
using Kind = LifecycleEngine::RetroStanding::Kind;

const std::string reachedLimitSentence = "Claude\u2019s subscription usage limit was reached.";

// An epic "e1" whose two retro conversations, an older and a newer one,
// are live in the session.
class RetroToolsTest : public PickUpTest {
protected:
    const QUuid epicID = fixedID("e1");
    const ConversationAbout about{ConversationAboutKind::epic, epicID};
    Conversation older = member(ConversationRole::retro, about);
    Conversation newer = member(ConversationRole::retro, about);
    LifecycleCaller coordinator{fixedID("c0"), ConversationRole::coordinator, about, std::nullopt};

    void SetUp() override
    {
        openEngine();
        Epic epic = epicRecord("Accounts");
        add(std::move(epic), "e1");
        row(older);
        row(newer);
    }
    JSONValue perform(const std::string &tool, const LifecycleCaller &caller, std::string_view arguments = "{}")
    {
        return runTask(engine().perform(tool, caller, ToolArguments(tool, JSONValue::decode(arguments))));
    }
    static std::string text(const JSONValue &value, std::string_view key) { return value[key].string().value_or(""); }
    void complete(const Stage &stage, const QUuid &subject)
    {
        runTask(store().perform(
            [stage, subject](StoreSession &session) { quorl::complete(session, stage, subject, Party::quorl()); }));
    }
    void close(const Conversation &conversation)
    {
        runTask(store().perform([id = conversation.id](StoreSession &session) { closeConversation(session, id); }));
    }
    std::vector<RoleConversation> openRetros()
    {
        std::vector<RoleConversation> rows =
            runTask(store().perform([this](StoreSession &session) { return conversationsAbout(session, epicID); }));
        std::erase_if(rows, [](const RoleConversation &row) { return row.role != ConversationRole::retro || row.closedAt; });
        return rows;
    }
    LifecycleEngine::RetroStanding standing() { return runTask(engine().retroStanding(epicID)); }
};

TEST_F(RetroToolsTest, AStandingIsReadFromTheNewestLiveRetroInOrderOfPrecedence)
{
    const auto first = runtime(older);
    const auto last = runtime(newer);
    const struct {
        std::string what;
        std::function<void()> setup;
        Kind kind;
        std::shared_ptr<ConversationRuntime> judged;
    } cases[] = {
        {"both idle: the newer is quiet", [] {}, Kind::quiet, last},
        {"the newer at work, the older held",
         [&] {
             last->setTurnID("turn-1");
             first->setError(reachedLimitSentence);
         },
         Kind::atWork, last},
        {"the newer held while also quiet",
         [&] {
             last->setTurnID(std::nullopt);
             last->setError(reachedLimitSentence + " Resets at five.");
         },
         Kind::heldByLimit, last},
        {"the newer stopped on another error is quiet", [&] { last->setError("The bridge stopped."); }, Kind::quiet,
         last},
        {"the newer closed: the older decides", [&] { close(newer); }, Kind::heldByLimit, first},
        {"none open", [&] { close(older); }, Kind::notRunning, nullptr},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.what);
        test.setup();
        const LifecycleEngine::RetroStanding read = standing();
        EXPECT_EQ(read.kind, test.kind);
        EXPECT_EQ(read.runtime, test.judged);
    }

    // A report card, even an empty one, finishes the retro whatever runs.
    Epic epic = *runTask(store().fetch<Epic>(epicID));
    epic.reportCard = "";
    runTask(store().update(epic));
    EXPECT_EQ(standing().kind, Kind::cardWritten);
}

TEST_F(RetroToolsTest, ARetroOpensOnlyAfterAGreenGateWithTheEpicsNotesAndMeasurements)
{
    Item signIn = itemRecord("Sign in", Resolution::story);
    signIn.epicID = epicID;
    signIn = runTask(store().insert(std::move(signIn)));
    runTask(store().insert(noteRecord(NoteAboutKind::item, signIn.id, "Tokens expire\nearly.")));
    const Date began = clock.now();
    runTask(store().insert(GateRun(GateKind::story, signIn.id, "abc", GateRequester::developer, began,
                                   began + std::chrono::seconds(42), GateResult::green)));

    // A voided gate is no green gate, for the engine and for the tool.
    complete(Stage::epic(EpicStage::gate), epicID);
    runTask(store().perform(
        [this](StoreSession &session) { voidIfLive(session, Stage::epic(EpicStage::gate), epicID); }));
    EXPECT_EQ(failureOf([&] { runTask(engine().startRetro(epicID)); }),
              "\u2018Accounts\u2019 has no green gate; the retro follows it.");
    EXPECT_EQ(failureOf([&] { perform("start_retro", coordinator); }),
              "start_retro: \u2018Accounts\u2019 has no green gate; the retro follows it.");
    EXPECT_EQ(openRetros().size(), 2u);

    complete(Stage::epic(EpicStage::gate), epicID);
    const auto retro = runTask(engine().startRetro(epicID));
    EXPECT_EQ(retro->record().title, "Retro: Accounts");
    EXPECT_EQ(retro->record().project, project.string());
    const std::vector<std::string> sent = sentTurns(retro->id());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(holds(sent[0], "# Epic: Accounts")) << sent[0];
    EXPECT_TRUE(holds(sent[0], "\n\n## Retro notes\n\n- Sign in: Tokens expire \u00b7 early.\n\n## Measurements\n\n"
                               "- story gate: ran 1 times, 1 green, median 42 s"))
        << sent[0];
    EXPECT_FALSE(holds(sent[0], "- tokens:")) << sent[0];
}

TEST_F(RetroToolsTest, StartRetroAnswersEachStandingAndRestartsOnlyAQuietOrMissingRetro)
{
    complete(Stage::epic(EpicStage::gate), epicID);
    const auto last = runtime(newer);

    last->setTurnID("turn-1");
    JSONValue result = perform("start_retro", coordinator);
    EXPECT_EQ(result["started"].boolean(), false);
    EXPECT_EQ(text(result, "note"),
              "The retro is at work on the report card. Nothing to do; Quorl tells you if it stops without one.");

    last->setTurnID(std::nullopt);
    last->setError(reachedLimitSentence);
    const std::string rest = "; Quorl resumes it when the limit resets, and a new retro would be held by the same "
                             "limit. Nothing to do. If the person asks, say that in a line.";
    EXPECT_EQ(text(perform("start_retro", coordinator), "note"), "A usage limit holds the retro" + rest);
    const Date resumes = clock.now() + std::chrono::hours(3);
    CutShortMark mark;
    mark.reason = CutShortMark::Reason::limit;
    mark.at = clock.now();
    mark.resumeAt = resumes;
    session->shared().setCutShort({{newer.id, mark}});
    EXPECT_EQ(text(perform("start_retro", coordinator), "note"),
              "A usage limit holds the retro until "
                  + abbreviatedDateTime(resumes, interfaceLocale(), QTimeZone::systemTimeZone()) + rest);
    EXPECT_EQ(openRetros().size(), 2u);

    // Quiet: the earlier retros end in the record and a new one begins.
    last->setError(std::nullopt);
    result = perform("start_retro", coordinator);
    EXPECT_EQ(text(result, "epic"), lower(epicID));
    EXPECT_EQ(result["started"].boolean(), true);
    EXPECT_EQ(text(result, "note"), "A retro is writing the report card from the stories' notes and the epic's "
                                    "measurements. You do not write it.");
    const std::vector<RoleConversation> open = openRetros();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_NE(open[0].id, older.id);
    EXPECT_NE(open[0].id, newer.id);

    // The retro writes its card once; the epic is finished after it.
    for (const EpicStage stage : {EpicStage::proposal, EpicStage::queued, EpicStage::phases})
        complete(Stage::epic(stage), epicID);
    const LifecycleCaller retro{open[0].id, ConversationRole::retro, about, project};
    result = perform("write_report_card", retro, R"({"text": "  Went well.  "})");
    EXPECT_EQ(text(result, "epic"), lower(epicID));
    EXPECT_EQ(text(result, "stage"), "done");
    EXPECT_EQ(runTask(store().fetch<Epic>(epicID))->reportCard, "  Went well.  ");
    EXPECT_EQ(failureOf([&] { perform("write_report_card", retro, R"({"text": "Again."})"); }),
              "Retro is already complete.");
    EXPECT_EQ(runTask(store().fetch<Epic>(epicID))->reportCard, "  Went well.  ");
    result = perform("start_retro", coordinator);
    EXPECT_EQ(result["started"].boolean(), false);
    EXPECT_EQ(text(result, "note"), "The report card is already written; the epic is finished.");
}

} // namespace
} // namespace quorl::testing
