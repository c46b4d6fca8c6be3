#include "app/agents/claude_accounts_file.h"
#include "app/agents/connection_start.h"
#include "app/conversations/conversation_history_selection.h"
#include "app/conversations/conversation_runtime.h"
#include "app/new_project_folder.h"
#include "app_model_fixture.h"
#include "core/quorl_error.h"
#include "support/run_task.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// What a wait gives its caller once its model went meanwhile: the value
// it gives today, whatever the model would have made of the answer.
template<typename T>
QCoro::Task<void> ending(QCoro::Task<T> task, T expected)
{
    const T given = co_await std::move(task);
    EXPECT_EQ(given, expected);
}

class AppModelGoneWhileWaiting : public ::testing::Test, protected testing::AppModelFixture {
protected:
    // A listed Claude conversation on session S1 showing its second saved
    // message.
    std::shared_ptr<ConversationRuntime> savedConversation(AppModel &root)
    {
        auto runtime = listConversation(root, "Plan", home.string());
        Conversation record = runtime->record();
        record.sessionID = "S1";
        runtime->setRecord(record);
        TranscriptEntry said;
        said.id = "b";
        said.checkpoint = TranscriptCheckpoint{"M2", "M1", TranscriptCheckpoint::Unit::message};
        runtime->replace({said});
        return runtime;
    }
};

// The model closes with its window, or Quorl quits, while one of its waits
// runs; when the wait ends, nothing of the model is touched any more.
TEST_F(AppModelGoneWhileWaiting, AWaitThatEndsAfterTheModelWentTouchesNothingOfIt)
{
    struct Case {
        const char *name;
        // Starts the wait on the root.
        std::function<QCoro::Task<void>(AppModel &)> start;
        // The wait is for an answer of the Claude connection, held until the
        // model has gone; the other waits end by themselves.
        bool asksClaude = false;
        bool throws = false;
    };
    const std::vector<Case> cases{
        {"a back-end start that fails",
         [this](AppModel &root) {
             client.startFailure = "The helper is missing.";
             return root.connect(Provider::claude);
         },
         false, true},
        {"the primary account's read", [](AppModel &root) { return root.readClaudeAccount(); }, true},
        {"another account's read",
         [](AppModel &root) { return root.readClaudeAccount(ClaudeAccountSlot{"account-2", std::nullopt}); }, true},
        {"the models' read", [](AppModel &root) { return root.loadClaudeModels(); }, true},
        {"signing out", [](AppModel &root) { return root.signOutOfClaude(); }, true},
        {"a fork",
         [this](AppModel &root) {
             return ending(root.forkConversation(savedConversation(root), false, std::nullopt),
                           std::shared_ptr<ConversationRuntime>());
         },
         true},
        {"a rollback",
         [this](AppModel &root) {
             const auto runtime = savedConversation(root);
             const auto selection = ConversationHistorySelection::make(ConversationHistoryAction::rollback,
                                                                       runtime->entries().front(), *runtime);
             return ending(root.rollbackConversation(runtime, selection.value(), false), false);
         },
         true},
        {"a scheduled delivery",
         [this](AppModel &root) {
             client.holdDispatches = true;
             const auto runtime = listConversation(root, "Later", home.string());
             runtime->setDraft("Hello");
             EXPECT_TRUE(root.schedule(*runtime, clock.now()));
             return root.deliverDueSchedules(clock.now());
         }},
        {"the project knowledge's write",
         [this](AppModel &root) { return root.writeProjectKnowledge(makeProject("site")); }},
        {"a new project's repository",
         [this](AppModel &root) { return ending(root.createProject(NewProjectFolder::read(makeFolder("new"))), false); }},
    };
    claude.answer = [](const std::string &, const JSONValue &) {
        return JSONValue::makeObject({{"sessionId", "S9"}, {"subscription", true}});
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        claude.requests.clear();
        claude.hold = std::make_shared<ConnectionStart>();
        client.startFailure.reset();
        client.holdDispatches = false;
        client.ends.clear();
        auto root = makeRoot(false);
        auto task = c.start(*root);
        if (c.asksClaude)
            ASSERT_TRUE(testing::waitUntil([&] { return !claude.requests.empty(); }));
        root.reset();
        claude.hold->finish(nullptr);
        for (const auto &end : client.ends)
            end->finish(nullptr);
        if (c.throws)
            EXPECT_THROW(testing::runTask(std::move(task)), QuorlError);
        else
            testing::runTask(std::move(task));
    }
}

} // namespace
} // namespace quorl
