#include "agent_client_fixture.h"
#include "app/agents/connection_start.h"
#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "app_model_fixture.h"
#include "core/json/state_json.h"
#include "core/scheduled/scheduled_message_store.h"
#include "support/run_task.h"
#include "support/wait_until.h"

#include <QCoreApplication>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Outgoing = OutgoingMessage::State;
using Scheduled = ScheduledMessage::State;

class ScheduledSending : public ::testing::Test, protected AppModelFixture {
protected:
    ScheduledSending()
    {
        root = makeRoot(false);
        conversation = listConversation(*root, "Parser", makeProject("parser").string());
    }
    ~ScheduledSending() override
    {
        // A held delivery ends before the model does.
        for (const auto &end : client.ends)
            if (!end->finished())
                end->finish(nullptr);
        QCoreApplication::processEvents();
    }

    fs::path file() const { return state / "scheduled-messages.json"; }
    // The file as a fresh start would read it.
    std::vector<ScheduledMessage> stored() const { return ScheduledMessageStore(file()).messages(); }

    bool scheduleDraft(const std::string &draft, Duration ahead)
    {
        conversation->setDraft(draft);
        return root->schedule(*conversation, clock.now() + ahead);
    }

    // Every dispatch leaves its outgoing message in `state`, or none.
    void dispatchesEnd(std::optional<Outgoing> state, std::optional<std::string> error = std::nullopt)
    {
        client.onDispatch = [state, error](ConversationRuntime &runtime, const DispatchRequest &request) {
            if (state)
                runtime.setOutgoing({{request.id, request.text, *state, request.sender()}});
            runtime.setError(error);
        };
    }

    std::unique_ptr<AppModel> root;
    std::shared_ptr<ConversationRuntime> conversation;
};

TEST_F(ScheduledSending, ADueMessageIsClaimedAndDeliveredAsAPlainUnsenderedDispatch)
{
    dispatchesEnd(Outgoing::accepted);
    conversation->setPermissionMode("acceptEdits");
    ASSERT_TRUE(scheduleDraft("  Run the tests\n\n", -5s));
    EXPECT_EQ(conversation->draft(), "");
    ASSERT_EQ(stored().size(), 1u);
    EXPECT_EQ(stored()[0].text, "Run the tests");
    EXPECT_EQ(stored()[0].state, Scheduled::pending);
    const QUuid id = stored()[0].id;
    conversation->setDraft("Still typing");

    clock.advance(0s);
    ASSERT_EQ(client.dispatches.size(), 1u);
    const DispatchRequest &sent = client.dispatches[0].request;
    EXPECT_EQ(client.dispatches[0].conversation, conversation->id());
    EXPECT_EQ(sent.text, "Run the tests");
    EXPECT_EQ(sent.permissionMode, "acceptEdits");
    EXPECT_EQ(sent.id, uppercaseUUID(id));
    EXPECT_EQ(sent.sender(), std::nullopt);
    EXPECT_FALSE(sent.restoreDraftOnFailure());
    EXPECT_FALSE(sent.clearDraft());
    EXPECT_EQ(conversation->draft(), "Still typing");
    EXPECT_TRUE(root->shared().scheduledMessages().empty());
    EXPECT_TRUE(stored().empty());
    EXPECT_FALSE(root->shared().scheduleTimer.isActive());
}

TEST_F(ScheduledSending, AMessageDueInThreeHoursWakesTheTimerEveryMinuteUntilItIsDue)
{
    dispatchesEnd(Outgoing::accepted);
    ASSERT_TRUE(scheduleDraft("Later", 3h));
    for (int wake = 0; wake < 3; ++wake) {
        EXPECT_TRUE(root->shared().scheduleTimer.isActive());
        clock.advance(59s);
        EXPECT_TRUE(root->shared().scheduleTimer.isActive());
        clock.advance(1s);
        EXPECT_TRUE(client.dispatches.empty());
        ASSERT_EQ(stored().size(), 1u);
        EXPECT_EQ(stored()[0].state, Scheduled::pending);
    }
    clock.advance(3h - 181s);
    EXPECT_TRUE(client.dispatches.empty());
    clock.advance(1s);
    EXPECT_EQ(client.dispatches.size(), 1u);
    EXPECT_FALSE(root->shared().scheduleTimer.isActive());
}

TEST_F(ScheduledSending, MessagesDueTogetherGoOutSideBySideEarlierCreatedFirst)
{
    client.holdDispatches = true;
    dispatchesEnd(Outgoing::accepted);
    const auto other = listConversation(*root, "Docs", makeProject("docs").string());
    const Date due = clock.now() + 10s;
    other->setDraft("Second");
    conversation->setDraft("First");
    ASSERT_TRUE(root->schedule(*conversation, due));
    clock.advance(1s);
    ASSERT_TRUE(root->schedule(*other, due));
    clock.advance(9s);
    // Neither waits for the other's end.
    ASSERT_EQ(client.dispatches.size(), 2u);
    EXPECT_EQ(client.dispatches[0].request.text, "First");
    EXPECT_EQ(client.dispatches[1].request.text, "Second");
    client.ends[1]->finish(nullptr);
    ASSERT_TRUE(waitUntil([&] { return root->shared().scheduledMessages().size() == 1; }));
    EXPECT_EQ(root->shared().scheduledMessages()[0].text, "First");
    client.ends[0]->finish(nullptr);
    ASSERT_TRUE(waitUntil([&] { return root->shared().scheduledMessages().empty(); }));
}

TEST_F(ScheduledSending, EachDeliveryEndsByItsOutgoingState)
{
    struct Case {
        std::optional<Outgoing> outgoing;
        std::optional<std::string> runtimeError;
        std::optional<Scheduled> result; // none: removed as delivered
        std::optional<std::string> error;
    };
    const Case cases[] = {
        {Outgoing::accepted, std::nullopt, std::nullopt, std::nullopt},
        {Outgoing::consumed, std::nullopt, std::nullopt, std::nullopt},
        {Outgoing::completed, "Earlier trouble.", std::nullopt, std::nullopt},
        {Outgoing::cancelled, std::nullopt, Scheduled::rejected, "Stopped before sending."},
        {Outgoing::rejected, "Claude refused the turn.", Scheduled::rejected, "Claude refused the turn."},
        {std::nullopt, std::nullopt, Scheduled::rejected, "Stopped before sending."},
        {std::nullopt, "Message not sent because its recovery copy could not be saved. Your draft is still here.",
         Scheduled::rejected, "Message not sent because its recovery copy could not be saved. Your draft is still here."},
        {Outgoing::sending, std::nullopt, Scheduled::unconfirmed, "Delivery could not be confirmed."},
        {Outgoing::unknown, "The bridge stopped.", Scheduled::unconfirmed, "The bridge stopped."},
        {Outgoing::unknown, "", Scheduled::unconfirmed, "Delivery could not be confirmed."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.error.value_or("delivered"));
        for (const ScheduledMessage &left : root->shared().scheduledMessages())
            root->dismissScheduleFailure(left);
        dispatchesEnd(c.outgoing, c.runtimeError);
        ASSERT_TRUE(scheduleDraft("Ship it", 0s));
        clock.advance(0s);
        const auto messages = root->shared().scheduledMessages();
        EXPECT_EQ(stored(), messages);
        if (!c.result) {
            EXPECT_TRUE(messages.empty());
            continue;
        }
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].state, *c.result);
        EXPECT_EQ(messages[0].error, c.error);
    }
}

TEST_F(ScheduledSending, AMessageForAConversationThatWentIsRejectedUnsent)
{
    ASSERT_TRUE(scheduleDraft("Hello", 0s));
    root->shared().setConversations({});
    clock.advance(0s);
    EXPECT_TRUE(client.dispatches.empty());
    ASSERT_EQ(stored().size(), 1u);
    EXPECT_EQ(stored()[0].state, Scheduled::rejected);
    EXPECT_EQ(stored()[0].error, "The saved conversation no longer exists.");
}

TEST_F(ScheduledSending, AFailedClaimIsReportedAndLeavesNoTimer)
{
    ASSERT_TRUE(scheduleDraft("Hello", 0s));
    // A folder in the file's place makes every write of the list fail.
    fs::remove(file());
    fs::create_directories(file() / "in-the-way");
    clock.advance(0s);
    EXPECT_TRUE(client.dispatches.empty());
    ASSERT_TRUE(root->issue());
    EXPECT_TRUE(root->issue()->starts_with("Scheduled dispatch was not started: ")) << *root->issue();
    EXPECT_FALSE(root->shared().scheduleTimer.isActive());
    ASSERT_EQ(root->shared().scheduledMessages().size(), 1u);
    EXPECT_EQ(root->shared().scheduledMessages()[0].state, Scheduled::pending);
}

TEST_F(ScheduledSending, CancellingAClaimedMessageChangesNothingAndItsDeliveryGoesOn)
{
    client.holdDispatches = true;
    dispatchesEnd(Outgoing::accepted);
    ASSERT_TRUE(scheduleDraft("Hello", 0s));
    clock.advance(0s);
    ASSERT_EQ(client.ends.size(), 1u);
    const ScheduledMessage claimed = root->shared().scheduledMessages().at(0);
    EXPECT_EQ(claimed.state, Scheduled::dispatching);
    root->cancelSchedule(claimed);
    root->dismissScheduleFailure(claimed);
    EXPECT_EQ(root->shared().scheduledMessages(), std::vector<ScheduledMessage>{claimed});

    client.ends[0]->finish(nullptr);
    ASSERT_TRUE(waitUntil([&] { return root->shared().scheduledMessages().empty(); }));
    EXPECT_TRUE(ScheduledMessageStore(state / "scheduled-messages.json").messages().empty());
}

TEST_F(ScheduledSending, ARestartFindsADispatchingMessageUnconfirmed)
{
    client.holdDispatches = true;
    ASSERT_TRUE(scheduleDraft("Hello", 0s));
    clock.advance(0s);
    ASSERT_EQ(root->shared().scheduledMessages().at(0).state, Scheduled::dispatching);
    // Quorl stops while the message is out: its outcome is never written.
    root.reset();
    const auto again = makeRoot(false);
    ASSERT_EQ(again->shared().scheduledMessages().size(), 1u);
    EXPECT_EQ(again->shared().scheduledMessages()[0].state, Scheduled::unconfirmed);
    EXPECT_EQ(again->shared().scheduledMessages()[0].error,
              "The app closed during dispatch. Check the conversation before sending again.");
    clock.advance(1h);
    EXPECT_EQ(client.dispatches.size(), 1u) << "never sent again by itself";
}

TEST_F(ScheduledSending, OnlyATextDraftReadyToSendCanBeScheduled)
{
    struct Case {
        const char *name;
        std::function<void(ConversationRuntime &)> set;
    };
    const Case cases[] = {
        {"blank draft", [](ConversationRuntime &runtime) { runtime.setDraft(" \n\t "); }},
        {"staged attachment",
         [](ConversationRuntime &runtime) {
             ConversationAttachment attachment;
             attachment.id = "A";
             attachment.name = "a.txt";
             attachment.mediaType = "text/plain";
             attachment.data = QByteArray("a");
             runtime.setStagedAttachments({attachment});
         }},
        {"record unsaved", [](ConversationRuntime &runtime) { runtime.setNeedsRecordSave(true); }},
        {"attachment reading", [](ConversationRuntime &runtime) { runtime.setStagingAttachments(1); }},
        {"local state unreadable", [](ConversationRuntime &runtime) { runtime.localStateUnreadable = true; }},
        {"forking", [](ConversationRuntime &runtime) { runtime.setForking(true); }},
        {"history reload required", [](ConversationRuntime &runtime) { runtime.setHistoryReloadRequired(true); }},
        {"draft attachment missing",
         [](ConversationRuntime &runtime) {
             runtime.setMissingDraftAttachments({{"A", "a.txt", "text/plain", "A-a.txt"}});
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto runtime = listConversation(*root, c.name, home.string());
        runtime->setDraft("Hello");
        c.set(*runtime);
        const std::string draft = runtime->draft();
        EXPECT_FALSE(root->schedule(*runtime, clock.now()));
        EXPECT_EQ(runtime->draft(), draft);
        EXPECT_EQ(runtime->error(), std::nullopt);
    }
    EXPECT_TRUE(root->shared().scheduledMessages().empty());
    EXPECT_FALSE(fs::exists(file()) && !stored().empty());
}

TEST_F(ScheduledSending, AModelThatDoesNotDeliverNeverArmsTheTimer)
{
    root.reset();
    auto quiet = std::make_unique<AppModel>(codex, claude, services(), state, false, false, true, std::nullopt);
    auto runtime = listConversation(*quiet, "Quiet", home.string());
    runtime->setDraft("Hello");
    ASSERT_TRUE(quiet->schedule(*runtime, clock.now()));
    EXPECT_FALSE(quiet->shared().scheduleTimer.isActive());
    clock.advance(2h);
    EXPECT_TRUE(client.dispatches.empty());
    EXPECT_EQ(quiet->shared().scheduledMessages().at(0).state, Scheduled::pending);
}

// Through the real agent client and the fake bridge: the delivery waits for
// the bridge's answer to the turn before it records the outcome.
TEST_F(AgentClientTest, ScheduledDeliveryWaitsForTheTurnAndRecordsHowItEnded)
{
    FakePeerScript bridge(FakePeer::bridge);
    bridge.on("turn/start", FakeReaction::reply(JSONValue::makeObject(), claudeReply("Done.")));
    usePeer(FakePeer::bridge, bridge);
    const Conversation saved = save(Provider::claude);
    makeRoot();
    const auto conversation = runtime(saved);
    conversation->setPermissionMode("bypassPermissions");
    conversation->setDraft("Check the build");
    ASSERT_TRUE(root->schedule(*conversation, clock.now()));
    ASSERT_EQ(root->shared().scheduledMessages().size(), 1u);
    const std::string id = uppercaseUUID(root->shared().scheduledMessages()[0].id);
    // The message goes with the mode it was scheduled with, which becomes
    // the conversation's again.
    conversation->setPermissionMode("default");
    runTask(root->deliverDueSchedules(clock.now()));
    EXPECT_EQ(bridge.onlyParams("turn/start")["messageId"], JSONValue(id));
    EXPECT_EQ(bridge.onlyParams("turn/start")["permissionMode"], JSONValue("bypassPermissions"));
    EXPECT_EQ(conversation->permissionMode(), "bypassPermissions");
    EXPECT_TRUE(root->shared().scheduledMessages().empty());
    EXPECT_TRUE(ScheduledMessageStore(state / "scheduled-messages.json").messages().empty());
    ASSERT_TRUE(waitUntil([&] { return !conversation->busy(); }));
}

} // namespace
} // namespace quorl::testing
