#include "app/agents/claude_accounts_file.h"
#include "app/app_log.h"
#include "app/app_settings.h"
#include "app/conversations/conversation_runtime.h"
#include "app/model/app_shared.h"
#include "app_model_fixture.h"
#include "conversations/transcript/transcript_entry.h"
#include "core/conversations/conversation.h"
#include "core/json/state_json.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Reason = CutShortMark::Reason;

class AppModelLimits : public ::testing::Test, protected testing::AppModelFixture {
protected:
    fs::path slotFile(const std::string &id) const { return state / "claude-accounts" / id / ".claude.json"; }

    std::shared_ptr<ConversationRuntime> conversation(AppModel &root, const QUuid &id) const
    {
        auto found = root.runtime(id);
        EXPECT_NE(found, nullptr);
        return found;
    }

    std::vector<QUuid> dispatched() const
    {
        std::vector<QUuid> ids;
        for (const auto &dispatch : client.dispatches)
            ids.push_back(dispatch.conversation);
        return ids;
    }
};

TEST_F(AppModelLimits, SwitchesToTheFirstFreeSignedInSlotAndResumesThreeSecondsLater)
{
    const Date start = clock.now();
    ClaudeAccountsFile({ClaudeAccountSlot::primary,
                        {"account-2", start - 1h},
                        {"account-3", std::nullopt}},
                       {})
        .write(state);
    signIn(home / ".claude.json", "primary@example.com");
    signIn(slotFile("account-2"), "two@example.com");
    signIn(slotFile("account-3"), "three@example.com");
    const Conversation saved = saveConversation("/work/a", "Refactor");
    auto root = makeRoot(false);
    auto runtime = conversation(*root, saved.id);

    root->markCutShort(saved.id, Reason::limit, "Resets soon.", start);
    root->usageLimitHit(*runtime, start + 1h, start);

    const ClaudeAccountsFile onDisk = *ClaudeAccountsFile::read(state);
    EXPECT_EQ(onDisk, root->shared().claudeAccounts());
    EXPECT_EQ(onDisk.conversations.at(uppercaseUUID(saved.id)), "account-2");
    ASSERT_TRUE(onDisk.find("primary")->limitedUntil);
    EXPECT_EQ(*onDisk.find("primary")->limitedUntil, start + 1h);
    EXPECT_EQ(root->claudeConfigDirectory(*runtime), state / "claude-accounts" / "account-2");

    const std::string message = "Usage limit on primary@example.com; continuing on two@example.com.";
    ASSERT_FALSE(runtime->pendingEntries().empty());
    const TranscriptEntry &note = runtime->pendingEntries().back();
    EXPECT_TRUE(note.id.starts_with("quorl-account-"));
    EXPECT_EQ(note.role, "Quorl");
    EXPECT_EQ(note.text, message);
    EXPECT_NE(root->log().tail(5).find("Refactor: " + message), std::string::npos);
    EXPECT_EQ(root->shared().cutShort().at(saved.id).reason, Reason::limitSwitched);

    clock.advance(2999ms);
    EXPECT_TRUE(client.dispatches.empty());
    clock.advance(1ms);
    ASSERT_EQ(dispatched(), std::vector<QUuid>{saved.id});
    const CutShortMark switched{Reason::limitSwitched, start, std::nullopt, std::nullopt};
    EXPECT_EQ(client.dispatches.front().request.text, switched.resumePrompt());
    EXPECT_EQ(client.dispatches.front().request.permissionMode, runtime->permissionMode());
    EXPECT_FALSE(client.dispatches.front().request.clearDraft());
    // The resume is Quorl's words, never put into the person's draft.
    EXPECT_FALSE(client.dispatches.front().request.restoreDraftOnFailure());
}

TEST_F(AppModelLimits, WaitsForTheResetWhenNoOtherSlotIsFree)
{
    struct Case {
        const char *name;
        bool switching;
        std::optional<Duration> resetsIn;
    };
    const Case cases[] = {
        {"switching off, with reset time", false, 2h},
        {"others signed out or limited, with reset time", true, 30min},
        {"without reset time", true, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(state);
        client.dispatches.clear();
        const Date start = clock.now();
        ClaudeAccountsFile({ClaudeAccountSlot::primary, {"account-2", start + 5h}, {"account-3", std::nullopt}}, {})
            .write(state);
        signIn(slotFile("account-2"), "two@example.com");
        if (!c.switching)
            signIn(slotFile("account-3"), "three@example.com");
        AppSettings settings;
        settings.switchClaudeAccountOnLimit = c.switching;
        settings.write(state);
        const Conversation saved = saveConversation("/work/a", "Wait");
        auto root = makeRoot(false);
        auto runtime = conversation(*root, saved.id);
        root->markCutShort(saved.id, Reason::limit, std::nullopt, start);
        const std::optional<Date> resetsAt = c.resetsIn ? std::optional(start + *c.resetsIn) : std::nullopt;
        root->usageLimitHit(*runtime, resetsAt, start);

        EXPECT_TRUE(root->shared().claudeAccounts().conversations.empty());
        EXPECT_EQ(root->shared().cutShort().at(saved.id).resumeAt, resetsAt);
        EXPECT_EQ(root->shared().claudeAccounts().find("primary")->limitedUntil, resetsAt.value_or(start + 900s));
        if (!resetsAt) {
            clock.advance(3h);
            EXPECT_TRUE(client.dispatches.empty());
            continue;
        }
        clock.set(*resetsAt + 59s);
        EXPECT_TRUE(client.dispatches.empty());
        clock.advance(1s);
        EXPECT_EQ(dispatched(), std::vector<QUuid>{saved.id});
    }
}

// A reset the report puts at or before now (this clock runs ahead of the
// provider's, or the agent sent a time long gone) is no end of the limit
// that holds now: resumed at once, the conversation would meet the limit
// again and be resumed again, round after round. It waits as a limit
// without a reset time holds its slot, fifteen minutes, and then resumes.
TEST_F(AppModelLimits, AResetAlreadyPastWaitsFifteenMinutesInsteadOfResumingAtOnce)
{
    const Date start = clock.now();
    const std::pair<const char *, Date> cases[] = {
        {"reset now", start}, {"an hour ago", start - 1h}, {"at the start of 1970", Date()}};
    for (const auto &[name, resetsAt] : cases) {
        SCOPED_TRACE(name);
        fs::remove_all(state);
        client.dispatches.clear();
        clock.set(start);
        const Conversation saved = saveConversation("/work/a", "Ahead");
        auto root = makeRoot(false);
        auto runtime = conversation(*root, saved.id);
        root->markCutShort(saved.id, Reason::limit, std::nullopt, start);
        root->usageLimitHit(*runtime, resetsAt, start);

        const Date until = start + 900s;
        EXPECT_EQ(root->shared().claudeAccounts().find("primary")->limitedUntil, until);
        EXPECT_EQ(root->shared().cutShort().at(saved.id).resumeAt, until);
        clock.advance(900s + 59s);
        EXPECT_TRUE(client.dispatches.empty());
        clock.advance(1s);
        EXPECT_EQ(dispatched(), std::vector<QUuid>{saved.id});
    }
}

TEST_F(AppModelLimits, ABusyConversationIsResumedThirtySecondsLater)
{
    const Conversation saved = saveConversation("/work/a", "Busy");
    auto root = makeRoot(false);
    auto runtime = conversation(*root, saved.id);
    root->markCutShort(saved.id, Reason::limit, std::nullopt, clock.now());
    runtime->setTurnID("turn-1");
    root->scheduleLimitResume(runtime, clock.now() - 1min);
    clock.advance(0ms);
    EXPECT_TRUE(client.dispatches.empty());
    runtime->setTurnID(std::nullopt);
    clock.advance(29s);
    EXPECT_TRUE(client.dispatches.empty());
    clock.advance(1s);
    EXPECT_EQ(dispatched(), std::vector<QUuid>{saved.id});
    EXPECT_NE(root->log().tail(3).find("Resuming after usage limit: Busy"), std::string::npos);
}

TEST_F(AppModelLimits, ClearingTheMarkCancelsTheResume)
{
    const Conversation saved = saveConversation("/work/a", "Cleared");
    auto root = makeRoot(false);
    root->markCutShort(saved.id, Reason::limit, std::nullopt, clock.now());
    root->scheduleLimitResume(conversation(*root, saved.id), clock.now() + 10s);
    root->clearCutShort(saved.id);
    EXPECT_TRUE(root->shared().limitResumeTimers.empty());
    clock.advance(1min);
    EXPECT_TRUE(client.dispatches.empty());
}

TEST_F(AppModelLimits, ArmsTheSavedResumeTimesAtStartUp)
{
    const Date start = clock.now();
    const Conversation past = saveConversation("/work/a", "Past");
    const Conversation future = saveConversation("/work/a", "Future");
    const Conversation switched = saveConversation("/work/a", "Switched");
    CutShortStore(state / "cut-short.json")
        .write({{past.id, {Reason::limit, start - 1h, std::nullopt, start - 10min}},
                {future.id, {Reason::limit, start - 1h, std::nullopt, start + 10min}},
                {switched.id, {Reason::limitSwitched, start - 1h, std::nullopt, std::nullopt}},
                {QUuid::createUuid(), {Reason::limit, start - 1h, std::nullopt, start - 10min}}});
    auto root = makeRoot(false);
    EXPECT_EQ(root->shared().limitResumeTimers.size(), 2u);
    clock.advance(4999ms);
    EXPECT_TRUE(client.dispatches.empty());
    clock.advance(1ms);
    EXPECT_EQ(dispatched(), std::vector<QUuid>{past.id});
    clock.set(start + 11min - 1ms);
    EXPECT_EQ(dispatched().size(), 1u);
    clock.advance(1ms);
    EXPECT_EQ(dispatched(), (std::vector<QUuid>{past.id, future.id}));
    clock.advance(1h);
    EXPECT_EQ(dispatched().size(), 2u);
}

// A resume time the file holds may be as late as a date goes; the minute
// of grace after it must not carry it round to a time long past.
TEST_F(AppModelLimits, ASavedResumeTimeAtTheEndOfDatesIsNeverDue)
{
    const Date start = clock.now();
    const Conversation held = saveConversation("/work/a", "Held");
    const Date latest = std::chrono::floor<std::chrono::seconds>(Date::max()) - 10s;
    CutShortStore(state / "cut-short.json").write({{held.id, {Reason::limit, start - 1h, std::nullopt, latest}}});
    auto root = makeRoot(false);
    ASSERT_EQ(root->shared().cutShort().at(held.id).resumeAt, latest);
    clock.advance(5s);
    clock.advance(1h);
    EXPECT_TRUE(client.dispatches.empty());
}

TEST_F(AppModelLimits, ALiftedLimitResumesTheIdleConversationsHeldOnThatSlot)
{
    const Date start = clock.now();
    const Conversation first = saveConversation("/work/a", "First");
    const Conversation second = saveConversation("/work/a", "Second");
    const Conversation moved = saveConversation("/work/a", "Moved");
    const Conversation elsewhere = saveConversation("/work/a", "Elsewhere");
    const Conversation busy = saveConversation("/work/a", "Busy");
    const Conversation succeeded = saveConversation("/work/a", "Succeeded");
    ClaudeAccountsFile({{"primary", start + 1h}, {"account-2", std::nullopt}},
                       {{uppercaseUUID(elsewhere.id), "account-2"}})
        .write(state);
    auto root = makeRoot(false);
    for (const Conversation *held : {&first, &second, &elsewhere, &busy})
        root->markCutShort(held->id, Reason::limit, std::nullopt, start);
    root->markCutShort(moved.id, Reason::limitSwitched, std::nullopt, start);
    conversation(*root, busy.id)->setDispatching({"m-1"});

    root->usageLimitLifted(*conversation(*root, succeeded.id), start);

    EXPECT_EQ(root->shared().claudeAccounts().find("primary")->limitedUntil, std::nullopt);
    EXPECT_EQ(ClaudeAccountsFile::read(state)->find("primary")->limitedUntil, std::nullopt);
    std::vector<QUuid> expected;
    for (const auto &runtime : root->conversations())
        if (runtime->id() == first.id || runtime->id() == second.id)
            expected.push_back(runtime->id());
    EXPECT_EQ(dispatched(), expected);
    EXPECT_NE(root->log().tail(5).find("Usage limit on Not signed in lifted early; resuming 2 held."),
              std::string::npos);
}

TEST_F(AppModelLimits, ALiftChangesNothingForAPastLimitOrAHeldConversation)
{
    const Date start = clock.now();
    const Conversation held = saveConversation("/work/a", "Held");
    const Conversation other = saveConversation("/work/a", "Other");
    ClaudeAccountsFile({{"primary", start - 1min}}, {}).write(state);
    auto root = makeRoot(false);
    root->markCutShort(other.id, Reason::limit, std::nullopt, start);
    root->usageLimitLifted(*conversation(*root, held.id), start);
    EXPECT_EQ(root->shared().claudeAccounts().find("primary")->limitedUntil, start - 1min);

    ClaudeAccountsFile limited = root->shared().claudeAccounts();
    limited.markLimited("primary", start + 1h);
    root->shared().setClaudeAccounts(limited);
    root->markCutShort(held.id, Reason::limit, std::nullopt, start);
    root->usageLimitLifted(*conversation(*root, held.id), start);
    EXPECT_EQ(root->shared().claudeAccounts().find("primary")->limitedUntil, start + 1h);
    EXPECT_TRUE(client.dispatches.empty());
}

TEST_F(AppModelLimits, RemovingASlotDropsItsAssignmentsAndDeletesOnlyItsOwnFolder)
{
    const fs::path outside = home / "outside";
    write(outside / "keep.txt", "kept");
    const fs::path folder = state / "claude-accounts" / "account-2";
    fs::create_directories(folder);
    fs::create_symlink(outside, folder / "projects");
    const QUuid assigned = QUuid::createUuid();
    ClaudeAccountsFile({ClaudeAccountSlot::primary, {"account-2", std::nullopt}},
                       {{uppercaseUUID(assigned), "account-2"}})
        .write(state);
    auto root = makeRoot(false);
    root->removeClaudeAccount(ClaudeAccountSlot::primary);
    EXPECT_EQ(root->shared().claudeAccounts().slots.size(), 2u);

    root->removeClaudeAccount({"account-2", std::nullopt});
    EXPECT_EQ(*ClaudeAccountsFile::read(state), ClaudeAccountsFile());
    EXPECT_EQ(root->shared().claudeAccounts().slot(assigned), ClaudeAccountSlot::primary);
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(read(outside / "keep.txt"), "kept");
    EXPECT_EQ(root->shared().claudeSignInWatches.count("account-2"), 0u);
}

} // namespace
} // namespace quorl
