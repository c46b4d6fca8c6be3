#include "core/conversations/conversation_repository.h"
#include "core/json/state_json.h"
#include "core/quorl_error.h"
#include "engine_fixture.h"
#include "record/operations/conversation_operations.h"
#include "support/wait_until.h"
#include "workspace/workspace_worktrees.h"

namespace quorl::testing {
namespace {

namespace fs = std::filesystem;

class CallerTest : public EngineTest {
protected:
    void SetUp() override
    {
        openProject();
        wiring.engines.back()->handler = [this](std::string, LifecycleCaller caller,
                                                ToolArguments) -> QCoro::Task<JSONValue> {
            callers.push_back(caller);
            co_return JSONValue::makeObject();
        };
    }

    RoleConversation insertRow(const QUuid &id, ConversationRole role, std::optional<ConversationAbout> about)
    {
        return runTask(store().perform([=](StoreSession &session) {
            return openConversation(session, id, role, about, Provider::claude, std::nullopt);
        }));
    }

    std::vector<LifecycleCaller> callers;
};

TEST_F(CallerTest, TheFirstCallRecordsTheConversationAsItsRoleAndSubject)
{
    const QUuid item = addItem("Checkout");
    const fs::path worktree = makeProject("shop-1");
    const auto planner = conversation(ConversationRole::planner, subjectOf("item", item), worktree);

    ASSERT_EQ(refusal(toolCall(*planner, "note", ConversationRole::planner)), "");
    const auto saved = rows();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].id, planner->id());
    EXPECT_EQ(saved[0].role, ConversationRole::planner);
    EXPECT_EQ(saved[0].aboutKind, ConversationAboutKind::item);
    EXPECT_EQ(saved[0].aboutID, item);
    EXPECT_EQ(saved[0].provider, Provider::claude);
    ASSERT_EQ(callers.size(), 1u);
    EXPECT_EQ(callers[0].id, planner->id());
    EXPECT_EQ(callers[0].role, ConversationRole::planner);
    ASSERT_TRUE(callers[0].about);
    EXPECT_EQ(callers[0].about->id, item);
    EXPECT_EQ(callers[0].cwd, worktree);

    ASSERT_EQ(refusal(toolCall(*planner, "note", ConversationRole::planner)), "");
    EXPECT_EQ(rows().size(), 1u);
}

TEST_F(CallerTest, ARowUnlikeTheCallIsRefusedWithTheRecordsSentences)
{
    const QUuid item = addItem("Checkout");
    const auto planner = conversation(ConversationRole::planner);
    insertRow(planner->id(), ConversationRole::developer, std::nullopt);
    const auto plain = conversation(ConversationRole::developer);
    insertRow(plain->id(), ConversationRole::developer, ConversationAbout{ConversationAboutKind::item, item});
    const auto about = conversation(ConversationRole::developer, subjectOf("item", item));
    insertRow(about->id(), ConversationRole::developer, std::nullopt);

    EXPECT_EQ(refusal(toolCall(*planner, "note", ConversationRole::planner)),
              "The record has this conversation as a developer, not a planner.");
    EXPECT_EQ(refusal(toolCall(*plain, "note", ConversationRole::developer)),
              "The record has this conversation about another subject.");
    EXPECT_EQ(refusal(toolCall(*about, "note", ConversationRole::developer)),
              "The record has this conversation about another subject.");
    EXPECT_TRUE(callers.empty());
}

TEST_F(CallerTest, AClaimUnlikeTheSavedConversationIsRefused)
{
    const QUuid item = addItem("Checkout");
    const QUuid other = addItem("Search");
    const auto developer = conversation(ConversationRole::developer, subjectOf("item", item));
    struct Case {
        AgentToolCall call;
        const char *sentence;
    };
    const std::vector<Case> cases{
        {toolCall(*developer, "note", std::string("planner"), subjectOf("item", item)),
         "Quorl has this conversation as a developer, not a planner."},
        {toolCall(*developer, "note", std::nullopt, subjectOf("item", item)),
         "Quorl has this conversation as a developer, not an ad hoc."},
        {toolCall(*developer, "note", std::string("developer"), subjectOf("item", other)),
         "Quorl has this conversation about another subject."},
        {toolCall(*developer, "note", std::string("developer"), subjectOf("story", item)),
         "Quorl has this conversation about another subject."},
        {toolCall(*developer, "note", std::string("developer")),
         "Quorl has this conversation about another subject."},
        {toolCall(*developer, "note", std::string("developer"), subjectOf("phase", item)),
         "This conversation is about a phase; the record knows items, stories and epics."},
        {toolCall(*developer, "note", std::string("developer"), AgentToolSubject{"item", "first"}),
         "This conversation\u2019s subject first is not a record id."},
    };
    for (const Case &refused : cases) {
        SCOPED_TRACE(refused.sentence);
        EXPECT_EQ(refusal(refused.call), refused.sentence);
    }
    EXPECT_TRUE(rows().empty());
}

TEST_F(CallerTest, AnUnknownSubjectLeavesNoRow)
{
    const QUuid missing = QUuid::createUuid();
    const auto developer = conversation(ConversationRole::developer, subjectOf("release", missing));
    EXPECT_NE(refusal(toolCall(*developer, "note", ConversationRole::developer)), "");
    EXPECT_TRUE(rows().empty());
    EXPECT_TRUE(callers.empty());
}

TEST_F(CallerTest, ConversationsOfOtherProjectsAndUnknownOnesAreRefused)
{
    ASSERT_TRUE(waitUntil([&] { return !session->projectSetupTask.isActive(); }));
    root.reset();
    const fs::path elsewhere = makeProject("garden");
    ConversationRepository repository(state / "quorl.sqlite");
    Conversation theirs = Conversation::create(Provider::claude, elsewhere.string(), clock.now());
    theirs.role = ConversationRole::developer;
    repository.save(theirs);
    Conversation theirWorktree = Conversation::create(Provider::claude, project.string(), clock.now());
    theirWorktree.role = ConversationRole::developer;
    theirWorktree.workflowProject = elsewhere.string() + "/";
    repository.save(theirWorktree);
    openProject();

    const std::string mine = fs::path(project).string();
    EXPECT_EQ(refusal(toolCall(*session->runtime(theirs.id), "note", ConversationRole::developer)),
              "This conversation belongs to " + elsewhere.string() + ", not the open project " + mine
                  + ". Open its project in Quorl to use its record.");
    EXPECT_EQ(refusal(toolCall(*session->runtime(theirWorktree.id), "note", ConversationRole::developer)),
              "This conversation belongs to " + elsewhere.string() + "/, not the open project " + mine
                  + ". Open its project in Quorl to use its record.");
    AgentToolCall unknown = toolCall(*session->runtime(theirs.id), "note", std::string("developer"));
    unknown.conversationId = uppercaseUUID(QUuid::createUuid());
    EXPECT_EQ(refusal(unknown), "Quorl does not know the conversation " + unknown.conversationId + ".");
    EXPECT_TRUE(rows().empty());
}

TEST_F(CallerTest, TwoFirstCallsAtOnceLeaveOneRow)
{
    const auto developer = conversation(ConversationRole::developer);
    std::vector<std::string> outcomes;
    auto attempt = [&]() -> QCoro::Task<void> {
        try {
            co_await engine().call(toolCall(*developer, "note", ConversationRole::developer));
            outcomes.push_back("answered");
        } catch (const QuorlError &error) {
            outcomes.push_back(error.message());
        }
    };
    runTask([&]() -> QCoro::Task<void> {
        auto first = attempt();
        auto second = attempt();
        co_await std::move(first);
        co_await std::move(second);
    }());
    EXPECT_EQ(outcomes, (std::vector<std::string>{"answered", "answered"}));
    EXPECT_EQ(rows().size(), 1u);
}

TEST_F(CallerTest, NoCallIsAnsweredOnceTheAppIsGone)
{
    const auto developer = conversation(ConversationRole::developer);
    const AgentToolCall call = toolCall(*developer, "note", ConversationRole::developer);
    const auto orphan =
        std::make_shared<LifecycleEngine>(session->record(), project, nullptr, WorkspaceWorktrees::shared(),
                                          LifecycleEngine::FreeDiskKB{}, nullptr);
    try {
        runTask(orphan->call(call));
        ADD_FAILURE() << "the call was answered";
    } catch (const QuorlError &error) {
        EXPECT_EQ(error.message(), "Quorl cannot answer a tool call without its app.");
    }
    EXPECT_TRUE(rows().empty());
}

} // namespace
} // namespace quorl::testing
