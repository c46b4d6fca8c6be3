#include "app/conversations/conversation_runtime.h"
#include "app/app_settings.h"
#include "conversations/transcript/transcript_entry.h"
#include "support/manual_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace quorl {
namespace {

using namespace std::chrono_literals;
using State = OutgoingMessage::State;

class RuntimeTest : public ::testing::Test {
protected:
    testing::ManualClock clock;
    std::unique_ptr<ConversationRuntime> runtime = make(Provider::claude);
    int changes = 0;
    std::vector<bool> reports;

    std::unique_ptr<ConversationRuntime> make(Provider provider)
    {
        Conversation record = Conversation::create(provider, "/work/p", clock.now());
        auto made = std::make_unique<ConversationRuntime>(record, clock);
        QObject::connect(made.get(), &ConversationRuntime::willChange, [this] { ++changes; });
        made->localStateChanged = [this](bool immediate) { reports.push_back(immediate); };
        return made;
    }

    static TranscriptEntry entry(std::string id, std::string role = "Assistant", std::string text = "")
    {
        TranscriptEntry result;
        result.id = std::move(id);
        result.role = std::move(role);
        result.text = std::move(text);
        return result;
    }

    std::vector<std::string> pendingIDs() const
    {
        std::vector<std::string> ids;
        for (const auto &e : runtime->pendingEntries())
            ids.push_back(e.id);
        return ids;
    }

    void track(std::string id, State state, std::optional<std::string> sender = std::nullopt)
    {
        auto outgoing = runtime->outgoing();
        outgoing.push_back({std::move(id), "hello", state, std::move(sender)});
        runtime->setOutgoing(std::move(outgoing));
        reports.clear();
        changes = 0;
    }
};

TEST_F(RuntimeTest, PutCreatesUpdatesAndAppends)
{
    runtime->put("a", "Assistant", "Hel", true, std::nullopt);
    EXPECT_EQ(runtime->pendingEntry("a")->text, "Hel");
    runtime->put("a", "Assistant", "lo", true, std::vector<ConversationTask>{{"Step", ConversationTask::Status::pending, std::nullopt}});
    EXPECT_EQ(runtime->pendingEntry("a")->text, "Hello");
    EXPECT_TRUE(runtime->pendingEntry("a")->checklist);
    runtime->put("a", "Tool", "Bye", false, std::nullopt);
    EXPECT_EQ(runtime->pendingEntry("a")->text, "Bye");
    EXPECT_EQ(runtime->pendingEntry("a")->role, "Tool");
    EXPECT_FALSE(runtime->pendingEntry("a")->checklist);
    EXPECT_EQ(runtime->contentRevision, 3);

    TranscriptEntry whole = entry("a", "Assistant", "Whole");
    whole.parentToolUseID = "tool-1";
    runtime->put(whole);
    EXPECT_EQ(*runtime->pendingEntry("a"), whole);
    EXPECT_EQ(runtime->pendingEntries().size(), 1u);
}

// A reply of 16 MB streamed in 1 KB deltas. Each delta copied the whole
// reply so far, which took minutes and froze the window while the agent
// wrote; it is appended in place.
TEST_F(RuntimeTest, ALongReplyStreamedInSmallDeltasIsKeptWhole)
{
    const std::string delta(1024, 'w');
    constexpr int deltas = 16 * 1024;
    for (int index = 0; index < deltas; ++index)
        runtime->appendStreamingText(delta);
    ASSERT_EQ(runtime->pendingEntries().size(), 1u);
    EXPECT_EQ(runtime->pendingEntries()[0].text.size(), delta.size() * deltas);
    clock.advance(60ms);
    EXPECT_EQ(runtime->entries()[0].text.size(), delta.size() * deltas);
}

// A 50 MB reply is held once as published: the list everyone reads is the
// one the views share, entry for entry, not a copy of it.
TEST_F(RuntimeTest, ThePublishedEntriesAreTheOnesTheViewsShare)
{
    runtime->replace({entry("a"), entry("b")});
    runtime->appendStreamingText(std::string(1024, 'w'));
    clock.advance(ConversationRuntime::publicationDelay);
    ASSERT_EQ(runtime->entries().size(), 3u);
    ASSERT_EQ(runtime->sharedEntries().size(), 3u);
    for (std::size_t index = 0; index < 3; ++index)
        EXPECT_EQ(&runtime->entries()[index], runtime->sharedEntries()[index].get()) << index;
}

// The working list shares its entries with the published one: publishing a
// 50 MB reply copied its text, so it was held twice while the
// conversation stayed. A change after a publication leaves the published
// entry as it was until the next one.
TEST_F(RuntimeTest, PublishingSharesTheWorkingEntriesTextAndAChangeLeavesThePublishedOneAlone)
{
    runtime->replace({entry("a", "Assistant", "earlier")});
    const struct {
        const char *name;
        std::function<void(ConversationRuntime &)> change;
        // The published text of the changed entry until the next
        // publication (none before the first), and after it.
        const char *published;
        const char *then;
    } steps[] = {
        {"a reply streamed", [](ConversationRuntime &r) { r.appendStreamingText("Hel"); }, "", "Hel"},
        {"the reply grown", [](ConversationRuntime &r) { r.appendStreamingText("lo"); }, "Hel", "Hello"},
        {"the entry put whole",
         [](ConversationRuntime &r) { r.put(entry(ConversationRuntime::streamingEntryID, "Assistant", "Whole")); },
         "Hello", "Whole"},
        {"its text put anew",
         [](ConversationRuntime &r) { r.put(ConversationRuntime::streamingEntryID, "Assistant", "Anew", false, {}); },
         "Whole", "Anew"},
    };
    for (const auto &step : steps) {
        step.change(*runtime);
        EXPECT_EQ(runtime->entries().size() > 1 ? runtime->entries()[1].text : "", step.published) << step.name;
        clock.advance(ConversationRuntime::publicationDelay);
        ASSERT_EQ(runtime->entries().size(), 2u) << step.name;
        EXPECT_EQ(runtime->entries()[1].text, step.then) << step.name;
        for (std::size_t index = 0; index < 2; ++index)
            EXPECT_EQ(runtime->pendingEntries()[index].text.data(), runtime->entries()[index].text.data())
                << step.name << " " << index;
    }
}

TEST_F(RuntimeTest, PublishesABurstOfPutsOnce60msAfterTheFirst)
{
    for (int index = 0; index < 10; ++index) {
        runtime->put("e" + std::to_string(index), "Assistant", "x", false, std::nullopt);
        clock.advance(5ms);
    }
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(runtime->entries().empty());
    clock.advance(10ms);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(runtime->entries().size(), 10u);
    clock.advance(1s);
    EXPECT_EQ(changes, 1);
}

TEST_F(RuntimeTest, ReplaceCancelsThePendingPublication)
{
    runtime->put("a", "Assistant", "x", false, std::nullopt);
    runtime->replace({entry("h1"), entry("h2")});
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(runtime->entries().size(), 2u);
    clock.advance(100ms);
    EXPECT_EQ(changes, 1);
    runtime->put("c", "Assistant", "x", false, std::nullopt);
    clock.advance(60ms);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(runtime->entries().size(), 3u);
}

TEST_F(RuntimeTest, PublicationsSayFromWhichEntryTheListChanged)
{
    runtime->replace({entry("a"), entry("b"), entry("c")});
    const struct {
        const char *name;
        std::function<void(ConversationRuntime &)> change;
        std::size_t from;
    } steps[] = {
        {"an entry appended", [](ConversationRuntime &r) { r.put("d", "Assistant", "x", false, std::nullopt); }, 3},
        {"an earlier entry grown", [](ConversationRuntime &r) { r.put("b", "Assistant", "x", true, std::nullopt); }, 1},
        {"the earliest of a burst counts",
         [](ConversationRuntime &r) {
             r.put("c", "Assistant", "y", false, std::nullopt);
             r.put("a", "Assistant", "y", false, std::nullopt);
         },
         0},
        {"a streamed reply", [](ConversationRuntime &r) { r.appendStreamingText("Hel"); }, 4},
        {"the streamed reply replaced by the whole one",
         [](ConversationRuntime &r) { r.putBridgeEvent(JSONValue::makeObject({{"type", "assistant"}}), {entry("e")}); },
         4},
        {"the history replaced", [](ConversationRuntime &r) { r.replace({entry("a"), entry("h")}); }, 0},
    };
    for (const auto &step : steps) {
        const TranscriptEntries before = runtime->entries();
        const std::uint64_t revision = runtime->entriesRevision();
        step.change(*runtime);
        clock.advance(ConversationRuntime::publicationDelay);
        const std::size_t from = runtime->entriesChangedSince(revision);
        EXPECT_EQ(from, step.from) << step.name;
        ASSERT_LE(from, std::min(before.size(), runtime->entries().size())) << step.name;
        EXPECT_TRUE(std::equal(before.begin(), before.begin() + std::ptrdiff_t(from), runtime->entries().begin()))
            << step.name;
        EXPECT_EQ(runtime->entriesChangedSince(runtime->entriesRevision()), runtime->entries().size()) << step.name;
    }
    // A host that missed a publication compares the whole list.
    const std::uint64_t missed = runtime->entriesRevision();
    runtime->put("f", "Assistant", "x", false, std::nullopt);
    clock.advance(ConversationRuntime::publicationDelay);
    runtime->put("g", "Assistant", "x", false, std::nullopt);
    clock.advance(ConversationRuntime::publicationDelay);
    EXPECT_EQ(runtime->entriesChangedSince(missed), 0u);
}

TEST_F(RuntimeTest, PublicationDoesNothingOnceTheRuntimeIsGone)
{
    runtime->put("a", "Assistant", "x", false, std::nullopt);
    runtime.reset();
    clock.advance(100ms);
    EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST_F(RuntimeTest, DeliveryMovesStatesAndRewritesTheEntry)
{
    runtime->delivery("unknown", State::accepted);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(reports.empty());

    track("m1", State::sending);
    runtime->delivery("m1", State::accepted);
    EXPECT_EQ(runtime->outgoing().front().state, State::accepted);
    EXPECT_EQ(reports, std::vector<bool>{true});
    EXPECT_EQ(pendingIDs(), std::vector<std::string>{"m1"});
    EXPECT_EQ(runtime->pendingEntry("m1")->role, "You \u00B7 Awaiting agent");

    runtime->delivery("m1", State::consumed);
    runtime->delivery("m1", State::accepted);
    EXPECT_EQ(runtime->outgoing().front().state, State::consumed);
    runtime->delivery("m1", State::rejected);
    EXPECT_EQ(runtime->pendingEntry("m1")->role, "You \u00B7 Not sent");
}

// The agent calls the command of a turn that failed after it took the
// message cancelled: the message read "You · Cancelled" though nothing was
// cancelled. One the agent never took was cancelled indeed.
TEST_F(RuntimeTest, AMessageTakenAndThenCalledCancelledWasDelivered)
{
    track("taken", State::sending);
    track("queued", State::sending);
    runtime->delivery("taken", State::consumed);
    runtime->delivery("taken", State::cancelled);
    runtime->delivery("queued", State::cancelled);
    EXPECT_EQ(runtime->outgoing()[0].state, State::completed);
    EXPECT_EQ(runtime->pendingEntry("taken")->role, "You");
    EXPECT_EQ(runtime->outgoing()[1].state, State::cancelled);
    EXPECT_EQ(runtime->pendingEntry("queued")->role, "You \u00B7 Cancelled");
}

TEST_F(RuntimeTest, SettledMessagesNeverChangeAgain)
{
    track("done", State::completed);
    track("gone", State::cancelled, "Coordinator");
    for (State state : {State::sending, State::accepted, State::consumed, State::rejected, State::unknown}) {
        runtime->delivery("done", state);
        runtime->delivery("gone", state);
    }
    EXPECT_EQ(runtime->outgoing()[0].state, State::completed);
    EXPECT_EQ(runtime->outgoing()[1].state, State::cancelled);
    EXPECT_TRUE(reports.empty());
}

TEST_F(RuntimeTest, DeliveryAfterAHistoryReloadAddsTheEntryAtTheEnd)
{
    runtime->replace({entry("h1")});
    track("m1", State::sending, "Planner");
    runtime->delivery("m1", State::unknown);
    EXPECT_EQ(pendingIDs(), (std::vector<std::string>{"h1", "m1"}));
    EXPECT_EQ(runtime->pendingEntry("m1")->role, "Planner \u00B7 Delivery unconfirmed");
    EXPECT_EQ(runtime->pendingEntry("m1")->text, "hello");
}

TEST_F(RuntimeTest, ActivityLabelTakesTheFirstRuleThatApplies)
{
    auto approval = [](std::optional<std::string> heldBy, std::optional<bool> blocking = std::nullopt) {
        Approval result;
        result.id = QUuid::createUuid();
        result.heldBy = std::move(heldBy);
        if (blocking)
            result.codexQuestions = CodexQuestions{"t", *blocking, {}};
        return result;
    };
    EXPECT_EQ(runtime->activityLabel(), "Idle");
    runtime->setNeedsAttention(true);
    EXPECT_EQ(runtime->activityLabel(), "Unread reply");
    runtime->setInterrupted(true);
    EXPECT_EQ(runtime->activityLabel(), "Work interrupted");
    ClaudeActivity activity;
    activity.loopState = "idle";
    activity.pending = {{"p", "queued"}};
    runtime->setClaudeActivity(activity);
    EXPECT_EQ(runtime->activityLabel(), "Awaiting agent");
    runtime->setDispatching({"m"});
    EXPECT_EQ(runtime->activityLabel(), "Sending");
    activity.tasks = {{"1", "b"}, {"2", "a"}};
    runtime->setClaudeActivity(activity);
    EXPECT_EQ(runtime->activityLabel(), "Background work: a, b");
    runtime->setTurnID("turn");
    EXPECT_EQ(runtime->activityLabel(), "Agent working");
    runtime->setActiveCommands({"c"});
    EXPECT_EQ(runtime->activityLabel(), "Running script");
    activity.loopState = "requires_action";
    runtime->setClaudeActivity(activity);
    EXPECT_EQ(runtime->activityLabel(), "Waiting for you");
    runtime->setCodexRetry("retrying");
    EXPECT_EQ(runtime->activityLabel(), "Provider retrying");
    runtime->setApprovals({approval("Coordinator")});
    EXPECT_EQ(runtime->activityLabel(), "Waiting for Coordinator");
    runtime->setApprovals({approval("Coordinator"), approval(std::nullopt, false)});
    EXPECT_EQ(runtime->activityLabel(), "Question \u2014 answer or continue");
    runtime->setApprovals({approval(std::nullopt, false), approval(std::nullopt, true)});
    EXPECT_EQ(runtime->activityLabel(), "Waiting for you");
    runtime->setError("Broken.");
    EXPECT_EQ(runtime->activityLabel(), "Work interrupted");
    runtime->setInterrupted(false);
    EXPECT_EQ(runtime->activityLabel(), "Error");
}

TEST_F(RuntimeTest, BusyWhileDispatchingInATurnOrWhileClaudeWorks)
{
    EXPECT_FALSE(runtime->busy());
    runtime->setDispatching({"m"});
    EXPECT_TRUE(runtime->busy());
    runtime->setDispatching({});
    ClaudeActivity activity;
    activity.loopState = "running";
    runtime->setClaudeActivity(activity);
    EXPECT_TRUE(runtime->busy());
}

TEST_F(RuntimeTest, RepliesCountOnceAndReadingClearsAttention)
{
    const QUuid surface = QUuid::createUuid();
    runtime->replyCompleted("r1");
    EXPECT_TRUE(runtime->needsAttention());
    runtime->setReading(true, surface);
    EXPECT_FALSE(runtime->needsAttention());
    runtime->setReading(false, surface);
    runtime->replyCompleted("r1");
    EXPECT_FALSE(runtime->needsAttention());
    runtime->setReading(true, surface);
    runtime->replyCompleted(std::nullopt);
    EXPECT_FALSE(runtime->needsAttention());
}

TEST_F(RuntimeTest, ApprovalsResolveSelectAndHoldDrafts)
{
    Approvals approvals;
    for (int id : {1, 2, 1, 3}) {
        Approval approval;
        approval.id = QUuid::createUuid();
        approval.requestID = id;
        approvals.push_back(approval);
    }
    runtime->setApprovals(approvals);
    EXPECT_TRUE(runtime->hasApproval(JSONValue(1.0)));
    EXPECT_FALSE(runtime->hasApproval(JSONValue("1")));
    runtime->setSelectedApprovalID(approvals[1].id);
    EXPECT_EQ(runtime->selectedApproval()->id, approvals[1].id);

    QuestionDraft draft;
    draft.current = 2;
    draft.answers.other[0] = "typed";
    runtime->setQuestionDraft(approvals[3].id, draft);
    EXPECT_EQ(runtime->questionDraft(approvals[3].id), draft);
    EXPECT_EQ(runtime->questionDraft(QUuid::createUuid()), QuestionDraft{});

    const int before = changes;
    runtime->resolveApprovals(JSONValue(9));
    EXPECT_EQ(changes, before + 1);
    EXPECT_EQ(runtime->approvals().size(), 4u);
    runtime->setSelectedApprovalID(approvals[0].id);
    runtime->resolveApprovals(JSONValue(1));
    ASSERT_EQ(runtime->approvals().size(), 2u);
    EXPECT_EQ(runtime->approvals()[0].id, approvals[1].id);
    EXPECT_EQ(runtime->approvals()[1].id, approvals[3].id);
    EXPECT_EQ(runtime->selectedApproval()->id, approvals[1].id);
    runtime->setApprovals({});
    EXPECT_EQ(runtime->selectedApproval(), nullptr);
}

TEST_F(RuntimeTest, ChecklistFollowsTheProvider)
{
    const std::vector<ConversationTask> plan{{"Plan", ConversationTask::Status::pending, std::nullopt}};
    const std::vector<ConversationTask> todo{{"Todo", ConversationTask::Status::completed, std::nullopt}};
    TranscriptEntry withList = entry("t");
    withList.checklist = todo;
    for (auto provider : {Provider::claude, Provider::codex}) {
        runtime = make(provider);
        runtime->setCodexPlan(plan);
        runtime->replace({withList, entry("later")});
        EXPECT_EQ(runtime->checklist(), provider == Provider::claude ? todo : plan);
    }
}

TEST_F(RuntimeTest, LastRequestPrefersTheOutgoingMessages)
{
    EXPECT_EQ(runtime->lastRequest(), std::nullopt);
    runtime->replace({entry("u1", "user", "first"), entry("a1", "Assistant", "reply"), entry("u2", "User", "no")});
    EXPECT_EQ(runtime->lastRequest(), "first");
    track("m", State::sending);
    EXPECT_EQ(runtime->lastRequest(), "hello");
}

TEST_F(RuntimeTest, BridgeEventsReplaceTheStreamingEntryAtTopLevelOnly)
{
    runtime->appendStreamingText("Hel");
    runtime->appendStreamingText("lo");
    EXPECT_EQ(runtime->pendingEntry("claude-stream")->text, "Hello");
    EXPECT_EQ(runtime->pendingEntry("claude-stream")->role, "Assistant");

    runtime->replace({entry("a"), entry("claude-stream"), entry("b")});
    const int revision = runtime->contentRevision;
    runtime->putBridgeEvent(JSONValue::makeObject({{"type", "assistant"}, {"parent_tool_use_id", "tool"}}), {entry("c")});
    EXPECT_EQ(pendingIDs(), (std::vector<std::string>{"a", "claude-stream", "b", "c"}));
    runtime->putBridgeEvent(JSONValue::makeObject({{"type", "assistant"}}), {});
    EXPECT_EQ(pendingIDs().size(), 4u);
    runtime->putBridgeEvent(JSONValue::makeObject({{"type", "assistant"}, {"parent_tool_use_id", nullptr}}), {entry("d")});
    EXPECT_EQ(pendingIDs(), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(runtime->contentRevision, revision + 2);
}

TEST_F(RuntimeTest, BridgeEventsLeaveTrackedMessagesToTheirLabels)
{
    track("m1", State::accepted);
    runtime->putBridgeEvent(JSONValue::makeObject({{"type", "user"}, {"uuid", "other"}}),
                            {entry("m1", "You", "changed"), entry("x", "You", "kept")});
    EXPECT_EQ(runtime->outgoing().front().state, State::accepted);
    EXPECT_EQ(runtime->pendingEntry("m1"), nullptr);
    EXPECT_NE(runtime->pendingEntry("x"), nullptr);
    runtime->putBridgeEvent(JSONValue::makeObject({{"type", "user"}, {"uuid", "m1"}}), {});
    EXPECT_EQ(runtime->outgoing().front().state, State::consumed);
    EXPECT_EQ(runtime->pendingEntry("m1")->role, "You");
}

TEST_F(RuntimeTest, NewOrChangedComparesEveryField)
{
    TranscriptEntry built = entry("a", "Assistant", "x");
    EXPECT_TRUE(runtime->isNewOrChanged(built));
    built.attachments.push_back({"F1", "f", "image/png", QByteArray("1"), std::nullopt});
    runtime->put(built);
    EXPECT_FALSE(runtime->isNewOrChanged(built));
    built.attachments.front().data = QByteArray("2");
    EXPECT_TRUE(runtime->isNewOrChanged(built));
}

TEST_F(RuntimeTest, FindsTheRuntimeOfANotificationByExactUpperCaseId)
{
    RuntimeList runtimes{std::shared_ptr<ConversationRuntime>(make(Provider::claude))};
    const std::string id = runtimes.front()->id().toString(QUuid::WithoutBraces).toStdString();
    EXPECT_EQ(runtimeForClaudeNotification(runtimes, JSONValue::makeObject({{"conversationId", QString::fromStdString(id).toUpper().toStdString()}})),
              runtimes.front());
    EXPECT_EQ(runtimeForClaudeNotification(runtimes, JSONValue::makeObject({{"conversationId", id}})), nullptr);
    EXPECT_EQ(runtimeForClaudeNotification(runtimes, JSONValue::makeObject({{"conversationId", 3}})), nullptr);
}

TEST_F(RuntimeTest, LocalStateReportsSayWhenToSave)
{
    runtime->setDraft("typing");
    runtime->setModel("opus");
    runtime->setEffort("high");
    runtime->setPermissionMode("plan");
    runtime->setStagedAttachments({});
    runtime->setMissingDraftAttachments({});
    runtime->setHistoryReloadRequired(true);
    runtime->setContextSnapshot(std::nullopt);
    runtime->setCodexUsage(std::nullopt);
    runtime->setNotice("No report for this.");
    EXPECT_EQ(reports, (std::vector<bool>{false, true, true, true, true, true, true, false, false}));
}

TEST_F(RuntimeTest, AHistoryChangeKeepsOnlyRecoverableMessagesAndForgetsTheLiveTurn)
{
    track("sending", State::sending);
    track("rejected", State::rejected);
    track("unknown", State::unknown);
    track("completed", State::completed);
    runtime->sentAttachments = {{"sending", {ConversationAttachment{}}}, {"unknown", {ConversationAttachment{}}}};
    runtime->setTurnID("turn");
    runtime->setActiveCommands({"command"});
    runtime->setContextSnapshot(ContextSnapshot{1, 2, "m", {}, {}, {}, clock.now()});
    runtime->setError("failed");
    runtime->setInterrupted(true);
    runtime->latestCodexTurnID = "turn";
    runtime->cancelRequested = true;
    ClaudeActivity activity;
    activity.tasks = {{"task-1", "Watching the tests"}};
    activity.taskDetails = {{"task-1", JSONValue::makeObject({{"type", "local_bash"}})}};
    runtime->setClaudeActivity(activity);
    runtime->setCodexPlanExplanation("a plan");
    runtime->setCodexPlan(std::vector<ConversationTask>{{"Read", ConversationTask::Status::pending, std::nullopt}});
    runtime->setCodexRetry("retrying");
    runtime->setContextError("unreadable");
    runtime->setNeedsAttention(true);
    runtime->setCodexUsage(CodexUsage{{}, {}, 1000, clock.now()});
    runtime->setPromptCache(PromptCacheState{"m1", clock.now()});
    int resets = 0;
    QObject::connect(runtime.get(), &ConversationRuntime::historyReset, [&resets] { ++resets; });
    reports.clear();
    runtime->resetAfterHistoryChange();

    std::vector<std::string> kept;
    for (const OutgoingMessage &message : runtime->outgoing())
        kept.push_back(message.id);
    EXPECT_EQ(kept, (std::vector<std::string>{"rejected", "unknown"}));
    EXPECT_EQ(runtime->sentAttachments.size(), 1u);
    EXPECT_TRUE(runtime->sentAttachments.contains("unknown"));
    EXPECT_FALSE(runtime->busy());
    EXPECT_TRUE(runtime->activeCommands().empty());
    EXPECT_EQ(runtime->contextSnapshot(), std::nullopt);
    EXPECT_EQ(runtime->error(), std::nullopt);
    EXPECT_FALSE(runtime->interrupted());
    EXPECT_EQ(runtime->latestCodexTurnID, std::nullopt);
    EXPECT_FALSE(runtime->cancelRequested);
    EXPECT_EQ(reports.front(), true);
    EXPECT_TRUE(runtime->claudeActivity().tasks.empty());
    EXPECT_TRUE(runtime->claudeActivity().taskDetails.empty());
    EXPECT_EQ(runtime->codexPlanExplanation(), std::nullopt);
    EXPECT_EQ(runtime->codexPlan(), std::nullopt);
    EXPECT_EQ(runtime->codexRetry(), std::nullopt);
    EXPECT_EQ(runtime->contextError(), std::nullopt);
    EXPECT_FALSE(runtime->needsAttention());
    EXPECT_EQ(runtime->codexUsage(), std::nullopt);
    EXPECT_EQ(runtime->promptCache(), std::nullopt);
    // The kept messages are written at once; the cleared usage, context
    // and cache may wait for the next scheduled write.
    EXPECT_EQ(reports, (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(resets, 1);
}

TEST_F(RuntimeTest, RestoringPutsTheMessageBackWithoutSendingOrDuplicating)
{
    const auto attachment = [](std::string id) { return ConversationAttachment{id, id + ".png", "image/png", {}, {}}; };
    const auto missing = [](std::string id) { return StoredComposerAttachment{id, id + ".png", "image/png", id}; };
    using Attachments = std::vector<ConversationAttachment>;
    using Missing = std::vector<StoredComposerAttachment>;
    struct Case {
        const char *name;
        State state;
        std::string draft;
        int restores;
        Attachments sent;
        Missing missingSent;
        Attachments staged;
        std::string expectedDraft;
        Attachments expectedStaged;
        Missing expectedMissing;
    };
    const Case cases[] = {
        {"an empty box takes the text once", State::rejected, "", 2, {attachment("A")}, {}, {}, "Fix the build",
         {attachment("A")}, {}},
        {"other words stay first, and each restore appends again", State::unknown, "Also this", 2, {}, {}, {},
         "Also this\n\nFix the build\n\nFix the build", {}, {}},
        {"an attachment already staged is not staged twice", State::unknown, "", 1,
         {attachment("A"), attachment("B")}, {}, {attachment("B"), attachment("C")}, "Fix the build",
         {attachment("B"), attachment("C"), attachment("A")}, {}},
        {"an attachment whose file is gone comes back as missing", State::unknown, "", 2, {attachment("A")},
         {missing("M")}, {}, "Fix the build", {attachment("A")}, {missing("M")}},
        {"a consumed message changes nothing", State::consumed, "Mine", 1, {attachment("A")}, {missing("M")}, {},
         "Mine", {}, {}},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        runtime = make(Provider::claude);
        const OutgoingMessage message{"M-1", "Fix the build", each.state, std::nullopt};
        runtime->setOutgoing({message});
        runtime->sentAttachments["M-1"] = each.sent;
        runtime->missingSentAttachments["M-1"] = each.missingSent;
        runtime->setDraft(each.draft);
        runtime->setStagedAttachments(each.staged);
        runtime->setError("Stopped before sending.");
        reports.clear();
        for (int count = 0; count < each.restores; ++count)
            if (const std::optional<PersonDraftText> text = message.restorable())
                runtime->restoreOutgoing(*text);
        EXPECT_EQ(runtime->draft(), each.expectedDraft);
        EXPECT_EQ(runtime->stagedAttachments(), each.expectedStaged);
        EXPECT_EQ(runtime->missingDraftAttachments(), each.expectedMissing);
        EXPECT_EQ(runtime->outgoing(), std::vector<OutgoingMessage>{message});
        EXPECT_EQ(runtime->sentAttachments.at("M-1"), each.sent);
        EXPECT_EQ(runtime->missingSentAttachments.at("M-1"), each.missingSent);
        EXPECT_EQ(runtime->error(), "Stopped before sending.");
        // The two lists save at once; the words after the usual delay.
        EXPECT_EQ(std::count(reports.begin(), reports.end(), true),
                  each.state == State::consumed ? 0 : 2 * each.restores);
    }
}

TEST_F(RuntimeTest, ApplyingDefaultsSetsAllThreeFields)
{
    runtime->setModel("opus");
    runtime->setEffort("high");
    reports.clear();
    runtime->apply(AgentDefaults{});
    EXPECT_EQ(runtime->model(), "");
    EXPECT_EQ(runtime->effort(), "");
    EXPECT_EQ(runtime->permissionMode(), "bypassPermissions");
    EXPECT_EQ(reports.size(), 3u);
}

TEST(ContentBlocks, TakeOnlyTheStrings)
{
    const JSONValue blocks = JSONValue::decode(R"([{"type": "text", "text": "a"}, {"type": "image"}, {"text": 3},
        {"type": "tool_use", "text": "b"}, "c"])");
    EXPECT_EQ(textParts(blocks), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(stringElements(JSONValue::decode(R"(["x", 3, "y"])")), (std::vector<std::string>{"x", "y"}));
    EXPECT_TRUE(stringElements(JSONValue("x")).empty());
}

} // namespace
} // namespace quorl

namespace quorl {
namespace {

ConversationAttachment attachmentWithID(std::string id)
{
    return ConversationAttachment{std::move(id), "file.txt", "text/plain", "x", std::nullopt};
}

// Each state that must settle first blocks a draft that could otherwise go,
// in the order the composer and the send command ask.
TEST_F(RuntimeTest, DraftCanBeSubmittedOnlyWithTextOrAnAttachmentAndNothingToSettle)
{
    const std::vector<std::pair<std::string, std::function<void(ConversationRuntime &)>>> blockers{
        {"forking", [](ConversationRuntime &r) { r.setForking(true); }},
        {"history reload", [](ConversationRuntime &r) { r.setHistoryReloadRequired(true); }},
        {"unreadable local state", [](ConversationRuntime &r) { r.localStateUnreadable = true; }},
        {"missing draft attachment",
         [](ConversationRuntime &r) { r.setMissingDraftAttachments({{"A", "a.png", "image/png", "A-a.png"}}); }},
        {"staging", [](ConversationRuntime &r) { r.setStagingAttachments(1); }},
    };
    for (const auto &[name, block] : blockers) {
        SCOPED_TRACE(name);
        auto blocked = make(Provider::claude);
        blocked->setDraft("Hello");
        blocked->setStagedAttachments({attachmentWithID("A")});
        ASSERT_TRUE(blocked->canSubmitDraft());
        block(*blocked);
        EXPECT_FALSE(blocked->canSubmitDraft());
    }

    runtime->setDraft(" \n\t \n");
    EXPECT_FALSE(runtime->canSubmitDraft());
    runtime->setStagedAttachments({attachmentWithID("A")});
    EXPECT_TRUE(runtime->canSubmitDraft());
    runtime->setStagedAttachments({});
    runtime->setDraft("\n go \n");
    EXPECT_TRUE(runtime->canSubmitDraft());
}

TEST_F(RuntimeTest, TranscriptAttachmentsListEachIdOnceAtItsFirstPlace)
{
    TranscriptEntry first = entry("1");
    first.attachments = {attachmentWithID("A"), attachmentWithID("B")};
    TranscriptEntry second = entry("2");
    second.attachments = {attachmentWithID("C"), attachmentWithID("A")};
    runtime->replace({first, second});
    std::vector<std::string> ids;
    for (const ConversationAttachment &each : runtime->attachments())
        ids.push_back(each.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(runtime->entries()[1].attachments.size(), 2u);
}

TEST_F(RuntimeTest, ReportedUsageKeepsTheLastCountsOfEachMessageAtItsFirstPlace)
{
    const auto withUsage = [](std::string id, std::string message, TokenUsage tokens) {
        TranscriptEntry result = entry(std::move(id));
        result.usage = TranscriptUsage{std::move(message), tokens};
        return result;
    };
    EXPECT_TRUE(runtime->reportedUsage().empty());
    EXPECT_EQ(runtime->tokenTotals(), std::nullopt);
    runtime->replace({withUsage("1", "A", {10, 1, 100, 5}), entry("2"), withUsage("3", "B", {1, std::nullopt, 0, 0}),
                      withUsage("4", "A", {20, 2, 200, 0})});
    clock.advance(ConversationRuntime::publicationDelay);
    const std::vector<TranscriptUsage> expected{{"A", {20, 2, 200, 0}}, {"B", {1, std::nullopt, 0, 0}}};
    EXPECT_EQ(runtime->reportedUsage(), expected);
    EXPECT_EQ(runtime->tokenTotals(), (TokenUsage{21, std::nullopt, 200, 0}));
    ASSERT_TRUE(runtime->cacheHitRate());
    EXPECT_DOUBLE_EQ(*runtime->cacheHitRate(), 200.0 / 221.0);
}

} // namespace
} // namespace quorl
