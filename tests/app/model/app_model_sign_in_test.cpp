#include "app/agents/claude_account_slots.h"
#include "app/agents/claude_account_state.h"
#include "app/agents/claude_accounts_file.h"
#include "app/app_log.h"
#include "app/conversations/conversation_runtime.h"
#include "app/model/app_shared.h"
#include "app_model_fixture.h"
#include "core/conversations/conversation.h"
#include "core/quorl_error.h"
#include "support/run_task.h"
#include "support/wait_until.h"
#include "workspace/terminal_session.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Status = ClaudeAccountState::Status;

class AppModelSignIn : public ::testing::Test, protected testing::AppModelFixture {
protected:
    bool logHolds(AppModel &root, const std::string &text) const
    {
        return root.log().tail(AppLog::memoryLines).find(text) != std::string::npos;
    }
};

TEST_F(AppModelSignIn, AddingASlotPreparesItsFolderAndSignsInThroughTheTool)
{
    write(home / ".claude" / "settings.json", "{}");
    fs::create_directories(home / ".claude" / "commands");
    const fs::path tool = home / "it's here" / "claude";
    write(tool, "#!/bin/sh\nprintf '%s %s %s' \"$1\" \"$2\" \"$CLAUDE_CONFIG_DIR\" > \"$HOME/tool-args\"\nexit 0\n");
    fs::permissions(tool, fs::perms::owner_all);
    claude.answer = [](const std::string &, const JSONValue &) {
        return JSONValue::makeObject({{"subscription", true}, {"email", "two@example.com"}});
    };
    auto root = makeRoot(false);
    root->shared().claudeBinary = tool.string();

    root->addClaudeAccount();
    const fs::path folder = state / "claude-accounts" / "account-2";
    const std::vector<ClaudeAccountSlot> expected{ClaudeAccountSlot::primary, {"account-2", std::nullopt}};
    EXPECT_EQ(ClaudeAccountsFile::read(state)->slots, expected);
    EXPECT_TRUE(fs::is_symlink(folder / "settings.json"));
    EXPECT_TRUE(fs::is_symlink(folder / "commands"));
    EXPECT_TRUE(fs::is_symlink(folder / "projects"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder / ClaudeAccountSlots::credentialsFile)));
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "skills")));
    ASSERT_EQ(root->shared().windows.size(), 1u);
    EXPECT_EQ(root->shared().windows.front()->title(), "Quorl — Claude sign-in (account-2)");
    EXPECT_EQ(root->shared().claudeSignInWatches.count("account-2"), 1u);

    const auto terminal = root->shared().windows.front()->session();
    ASSERT_TRUE(testing::waitUntil([&] { return !terminal->running(); }));
    EXPECT_EQ(read(home / "tool-args"), "auth login " + folder.string());
    clock.advance(1s);
    EXPECT_TRUE(testing::waitUntil([&] { return root->shared().claudeSlotAccounts().count("account-2") == 1
                                                && !root->shared().claudeSlotAccounts().at("account-2").checking; }));
    EXPECT_TRUE(root->shared().windows.empty());
    const ClaudeAccountState &read = root->shared().claudeSlotAccounts().at("account-2");
    EXPECT_EQ(read.status, Status::signedIn);
    EXPECT_EQ(read.email, "two@example.com");
    ASSERT_EQ(claude.requests.size(), 1u);
    EXPECT_EQ(claude.requests.front().first, "account/read");
    EXPECT_EQ(claude.requests.front().second["configDir"].string(), folder.string());
}

TEST_F(AppModelSignIn, ASlotReadWithoutSubscriptionEndsSignedOutWhileThePrimaryKeepsItsState)
{
    claude.answer = [](const std::string &, const JSONValue &) {
        return JSONValue::makeObject({{"subscription", false}});
    };
    ClaudeAccountsFile({ClaudeAccountSlot::primary, {"account-2", std::nullopt}}, {}).write(state);
    auto root = makeRoot(false);
    QCoro::waitFor(root->readClaudeAccount({"account-2", std::nullopt}));
    EXPECT_EQ(root->shared().claudeSlotAccounts().at("account-2").status, Status::signedOut);
    EXPECT_TRUE(logHolds(*root, "Claude account check failed (account-2): "
                                "Claude subscription authentication could not be confirmed."));

    QCoro::waitFor(root->readClaudeAccount());
    EXPECT_EQ(root->shared().claudeAccount(), ClaudeAccountState());
}

TEST_F(AppModelSignIn, FollowsASlotsSignInFileAndReadsTheAccountWhenTheEmailChanges)
{
    claude.answer = [](const std::string &, const JSONValue &) {
        return JSONValue::makeObject({{"subscription", true}, {"email", "new@example.com"}});
    };
    auto root = makeRoot(false);
    EXPECT_EQ(root->shared().claudeSignIns().at("primary").label, "Not signed in");
    Conversation record = Conversation::create(Provider::claude, "/work/a", clock.now());
    ConversationRuntime runtime(record, clock);
    root->recordClaudeRefusal(runtime, "billing_error", std::string(" \n "));
    EXPECT_EQ(root->shared().claudeRefusals().at("primary").message, "Claude refused the account (billing_error).");
    EXPECT_EQ(runtime.accountRefusal, "the Claude CLI's account");
    root->recordClaudeRefusal(runtime, "billing_error", std::string(" \n "));
    const std::string refusalLine = "Claude refused primary (billing_error): Claude refused the account (billing_error).";
    const std::string log = root->log().tail(AppLog::memoryLines);
    EXPECT_EQ(log.find(refusalLine), log.rfind(refusalLine));
    EXPECT_EQ(root->claudeAccountProblem(ClaudeAccountSlot::primary),
              (ClaudeAccountProblem{"refused", "Claude refused the account (billing_error)."}));

    signIn(home / ".claude.json", "new@example.com");
    ASSERT_TRUE(testing::waitUntil([&] {
        clock.advance(400ms);
        return logHolds(*root, "Claude sign-in changed (primary): Not signed in → new@example.com");
    }));
    EXPECT_EQ(root->shared().claudeSignIns().at("primary").email, "new@example.com");
    EXPECT_TRUE(root->shared().claudeRefusals().empty());
    EXPECT_TRUE(testing::waitUntil([&] { return root->shared().claudeAccount().status == Status::signedIn; }));
    EXPECT_EQ(root->claudeAccountProblem(ClaudeAccountSlot::primary), std::nullopt);
}

TEST_F(AppModelSignIn, NamesEachSlotsProblem)
{
    ClaudeAccountsFile({ClaudeAccountSlot::primary, {"account-2", std::nullopt}, {"account-3", std::nullopt}}, {})
        .write(state);
    signIn(state / "claude-accounts" / "account-3" / ".claude.json", "three@example.com");
    auto root = makeRoot(false);
    ClaudeAccountState expired;
    expired.status = Status::expired;
    ClaudeAccountState failed = ClaudeAccountState::failed("The bridge timed out.", false);
    const struct {
        const char *name;
        std::string slot;
        std::optional<ClaudeAccountState> state;
        std::optional<ClaudeAccountProblem> problem;
    } cases[] = {
        {"never read, no email", "account-2", std::nullopt, ClaudeAccountProblem{"not signed in", "Sign in with the Claude CLI."}},
        {"never read, with email", "account-3", std::nullopt, std::nullopt},
        {"expired", "account-3", expired, ClaudeAccountProblem{"sign in again", "The login has expired or lost its subscription."}},
        {"failed", "account-3", failed, ClaudeAccountProblem{"check failed", "The bridge timed out."}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::map<std::string, ClaudeAccountState> states;
        if (c.state)
            states[c.slot] = *c.state;
        root->shared().setClaudeSlotAccounts(states);
        EXPECT_EQ(root->claudeAccountProblem({c.slot, std::nullopt}), c.problem);
    }
}

} // namespace
} // namespace quorl

namespace quorl {
namespace {

TEST_F(AppModelSignIn, SigningOutLogsOutThenReadsTheAccountAgain)
{
    claude.answer = [](const std::string &method, const JSONValue &) {
        if (method == "account/logout")
            return JSONValue::makeObject();
        return JSONValue::makeObject({{"subscription", false}});
    };
    auto root = makeRoot(false);
    testing::runTask(root->signOutOfClaude());
    ASSERT_EQ(claude.requests.size(), 2u);
    EXPECT_EQ(claude.requests[0].first, "account/logout");
    EXPECT_EQ(claude.requests[1].first, "account/read");
    EXPECT_EQ(root->shared().claudeAccount().status, Status::signedOut);
    EXPECT_FALSE(root->shared().claudeAccount().checking);
    EXPECT_TRUE(logHolds(*root, "Signed out of Claude"));
}

TEST_F(AppModelSignIn, AFailedSignOutKeepsWhyAndReadsNothing)
{
    claude.answer = [](const std::string &, const JSONValue &) -> JSONValue {
        throw QuorlError("The bridge could not reach Claude.");
    };
    auto root = makeRoot(false);
    testing::runTask(root->signOutOfClaude());
    ASSERT_EQ(claude.requests.size(), 1u);
    EXPECT_EQ(claude.requests.front().first, "account/logout");
    EXPECT_EQ(root->shared().claudeAccount().status, Status::failed);
    EXPECT_EQ(root->shared().claudeAccount().failure, "The bridge could not reach Claude.");
    EXPECT_FALSE(logHolds(*root, "Signed out of Claude"));
}

class AppModelClaudeModels : public ::testing::Test, protected testing::AppModelFixture {};

TEST_F(AppModelClaudeModels, LoadsTheModelsOnceAndRemembersThePrimaryAccount)
{
    claude.answer = [](const std::string &, const JSONValue &) {
        JSONValue models = JSONValue::makeArray({
            JSONValue::makeObject({{"value", "opus"}, {"displayName", "Opus"},
                                   {"supportedEffortLevels", JSONValue::makeArray({"low", 3, "high"})},
                                   {"resolvedModel", "claude-opus-4"}}),
            JSONValue::makeObject({{"displayName", "No value"}}),
            JSONValue::makeObject({{"value", "sonnet"}, {"displayName", 7}}),
            JSONValue::makeObject({{"value", "opus"}, {"supportedEffortLevels", JSONValue::makeArray({"max"})}}),
        });
        return JSONValue::makeObject({{"models", models}, {"subscription", true}, {"email", "me@example.com"}});
    };
    auto root = makeRoot(false);
    testing::runTask([&]() -> QCoro::Task<void> {
        auto first = root->loadClaudeModels();
        auto second = root->loadClaudeModels();
        co_await std::move(first);
        co_await std::move(second);
    }());
    EXPECT_EQ(claude.requests.size(), 1u);
    EXPECT_EQ(claude.requests.front().second["cwd"].string(), home.string());
    EXPECT_EQ(root->shared().claudeModels(),
              (std::vector<ModelChoice>{{"opus", "Opus"}, {"sonnet", "sonnet"}, {"opus", "opus"}}));
    EXPECT_EQ(root->shared().claudeModelEfforts().at("opus"), std::vector<std::string>{"max"});
    EXPECT_TRUE(root->shared().claudeModelEfforts().at("sonnet").empty());
    EXPECT_EQ(root->shared().claudeModelResolved(), (std::map<std::string, std::string>{{"opus", "claude-opus-4"}}));
    EXPECT_EQ(root->shared().claudeAccount().status, Status::signedIn);
    EXPECT_EQ(root->shared().claudeAccount().email, "me@example.com");
    testing::runTask(root->loadClaudeModels());
    EXPECT_EQ(claude.requests.size(), 1u);
}

TEST_F(AppModelClaudeModels, AFailedLoadShowsWhyAndClassifiesTheAccount)
{
    signIn(home / ".claude.json", "me@example.com");
    claude.answer = [](const std::string &, const JSONValue &) -> JSONValue {
        throw QuorlError("Invalid API key · Please run /login");
    };
    auto root = makeRoot(false);
    testing::runTask(root->loadClaudeModels());
    EXPECT_EQ(root->shared().claudeModelsIssue(), "Invalid API key · Please run /login");
    EXPECT_EQ(root->shared().claudeAccount().status, Status::expired);
    EXPECT_FALSE(root->shared().claudeModelsLoading);
    EXPECT_TRUE(root->shared().claudeModels().empty());
}

} // namespace
} // namespace quorl
