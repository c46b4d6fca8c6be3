#include "app/agents/claude_account_state.h"
#include "app/agents/claude_accounts_file.h"
#include "app/agents/claude_sign_in.h"
#include "app/app_model_fixture.h"
#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "platform/browsers/browser_opener.h"
#include "platform/secrets/owner_file_secret_store.h"
#include "registry/registry_account.h"
#include "registry/registry_library.h"
#include "registry/views/registry_account_controls.h"
#include "shell/settings/settings_accounts.h"
#include "shell/settings/settings_switch.h"
#include "support/manual_clock.h"
#include "support/refused_opening.h"
#include "support/wait_until.h"
#include "workspace_kit/settings_layout.h"

#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using Status = ClaudeAccountState::Status;

class SettingsAccountsTest : public ::testing::Test, protected testing::AppModelFixture {
protected:
    void SetUp() override { root = makeRoot(false); }
    void TearDown() override
    {
        root->shutdown();
        settle();
    }

    static void settle()
    {
        for (int turn = 0; turn < 4; ++turn)
            QCoreApplication::processEvents();
    }

    static ClaudeAccountState state(Status status, bool checking = false, std::string failure = {})
    {
        ClaudeAccountState made;
        made.status = status;
        made.checking = checking;
        made.failure = std::move(failure);
        if (status == Status::signedIn)
            made.email = "ann@example.com";
        return made;
    }

    static ClaudeSignIn signIn(const std::string &label) { return ClaudeSignIn{label, "", std::nullopt}; }

    void slots(std::vector<ClaudeAccountSlot> extra, std::map<std::string, std::string> conversations = {})
    {
        extra.insert(extra.begin(), ClaudeAccountSlot::primary);
        root->shared().setClaudeAccounts(ClaudeAccountsFile(std::move(extra), std::move(conversations)));
    }

    std::vector<QString> slotRows(const SettingsAccounts &accounts) const
    {
        std::vector<QString> labels;
        for (SettingsRow *row : accounts.moreGroup()->findChildren<SettingsRow *>())
            if (row->label())
                labels.push_back(row->label()->text());
        return labels;
    }

    std::unique_ptr<AppModel> root;
};

TEST_F(SettingsAccountsTest, AnExtraSlotsLineJoinsItsAccountTroubleLimitAndConversations)
{
    const Date now = root->services().clock.now();
    const Date tomorrow = now + std::chrono::hours(24);
    struct Case {
        const char *name;
        std::optional<ClaudeAccountState> checked;
        ClaudeSignIn file;
        std::optional<std::string> refusal;
        std::optional<Date> limitedUntil;
        int conversations;
        std::string line;
    };
    const std::vector<Case> cases{
        {"never checked, no login", std::nullopt, signIn("Not signed in"), std::nullopt, std::nullopt, 0,
         "Not signed in"},
        {"no login twice", state(Status::signedOut), signIn("Not signed in"), std::nullopt, std::nullopt, 0,
         "Not signed in \u00b7 Not signed in"},
        {"signed in by the check", state(Status::signedIn), signIn("bo@example.com \u00b7 Max"), std::nullopt,
         std::nullopt, 0, "ann@example.com"},
        {"a refusal over a failed check", state(Status::failed, false, "timed out"), signIn("bo@example.com"),
         std::string("You have hit your limit."), std::nullopt, 0, "bo@example.com \u00b7 refused: You have hit your limit."},
        {"a failed check", state(Status::failed, false, "timed out"), signIn("bo@example.com"), std::nullopt,
         std::nullopt, 0, "bo@example.com \u00b7 Could not check: timed out"},
        {"a limit in the past", std::nullopt, signIn("bo@example.com"), std::nullopt, now - std::chrono::hours(1), 1,
         "bo@example.com \u00b7 1 conversation"},
        {"two conversations", std::nullopt, signIn("Unreadable"), std::nullopt, std::nullopt, 2,
         "Unreadable \u00b7 2 conversations"},
    };
    for (const Case &c : cases) {
        ClaudeAccountSlot slot{"account-2", c.limitedUntil};
        std::map<std::string, std::string> conversations;
        for (int index = 0; index < c.conversations; ++index)
            conversations["c" + std::to_string(index)] = "account-2";
        conversations["elsewhere"] = "primary";
        slots({slot}, conversations);
        root->shared().setClaudeSignIns({{"account-2", c.file}});
        std::map<std::string, ClaudeAccountState> checked;
        if (c.checked)
            checked["account-2"] = *c.checked;
        root->shared().setClaudeSlotAccounts(checked);
        std::map<std::string, ClaudeRefusal> refusals;
        if (c.refusal)
            refusals["account-2"] = ClaudeRefusal{std::string("bo@example.com"), *c.refusal, now};
        root->shared().setClaudeRefusals(refusals);
        EXPECT_EQ(SettingsAccounts::slotLine(*root, slot).toStdString(), c.line) << c.name;
    }
    ClaudeAccountSlot limited{"account-2", tomorrow};
    slots({limited});
    root->shared().setClaudeSignIns({{"account-2", signIn("bo@example.com")}});
    root->shared().setClaudeSlotAccounts({});
    root->shared().setClaudeRefusals({});
    const QString line = SettingsAccounts::slotLine(*root, limited);
    EXPECT_TRUE(line.startsWith(QStringLiteral("bo@example.com \u00b7 limit resets "))) << line.toStdString();
}

TEST_F(SettingsAccountsTest, ThePrimaryAccountsButtonsFollowItsStatus)
{
    struct Case {
        ClaudeAccountState account;
        std::vector<const char *> buttons;
        bool enabled;
        const char *label;
    };
    const std::vector<Case> cases{
        {state(Status::unknown), {"Check again", "Sign in"}, true, "Not checked"},
        {state(Status::unknown, true), {"Check again", "Sign in"}, false, "Checking…"},
        {state(Status::signedIn), {"Check again", "Sign out"}, true, "ann@example.com"},
        {state(Status::signedIn, true), {"Check again", "Sign out"}, false, "ann@example.com"},
        {state(Status::signedOut), {"Check again", "Sign in"}, true, "Not signed in"},
        {state(Status::expired), {"Check again", "Sign in again"}, true, "Sign in again"},
        {state(Status::failed, false, "no network"), {"Check again", "Sign in"}, true, "Could not check: no network"},
    };
    for (const Case &c : cases) {
        root->shared().setClaudeAccount(c.account);
        SettingsAccounts accounts(*root, {});
        for (const char *name : {"Sign in", "Sign out", "Sign in again"}) {
            const bool wanted = std::find_if(c.buttons.begin(), c.buttons.end(), [name](const char *each) {
                                    return std::string(each) == name;
                                }) != c.buttons.end();
            EXPECT_EQ(accounts.button(QString::fromLatin1(name)) != nullptr, wanted) << c.label << " " << name;
        }
        for (const char *name : c.buttons)
            EXPECT_EQ(accounts.button(QString::fromUtf8(name))->isEnabled(), c.enabled) << c.label << " " << name;
        bool shown = false;
        for (QLabel *label : accounts.findChildren<QLabel *>())
            shown = shown || label->text() == QString::fromUtf8(c.label);
        EXPECT_TRUE(shown) << c.label;
    }
}

TEST_F(SettingsAccountsTest, ExtraSlotsOfferSignInOrCheckAndRemoveWithTheLinuxTooltip)
{
    SettingsAccounts bare(*root, {});
    EXPECT_EQ(slotRows(bare), std::vector<QString>{QStringLiteral("Switch accounts at a usage limit")});
    EXPECT_NE(bare.button(QStringLiteral("Add account…")), nullptr);

    slots({{"account-2", std::nullopt}, {"account-3", std::nullopt}});
    root->shared().setClaudeSignIns({{"account-2", signIn("Not signed in")}, {"account-3", signIn("Unreadable")}});
    root->shared().setClaudeAccount(state(Status::signedIn));
    SettingsAccounts accounts(*root, {});
    EXPECT_EQ(slotRows(accounts), (std::vector<QString>{QStringLiteral("Switch accounts at a usage limit"),
                                                        QStringLiteral("account-2"), QStringLiteral("account-3")}));
    EXPECT_NE(accounts.button(QStringLiteral("account-2 Sign in")), nullptr);
    EXPECT_EQ(accounts.button(QStringLiteral("account-2 Check")), nullptr);
    EXPECT_NE(accounts.button(QStringLiteral("account-3 Check")), nullptr);
    EXPECT_EQ(accounts.button(QStringLiteral("account-3 Remove"))->toolTip(),
              QStringLiteral("Deletes this account's folder together with the login kept in it"));
    EXPECT_TRUE(accounts.switchSwitch()->isChecked());

    // With a conversation at work, Sign out and every Remove wait for it.
    auto runtime = listConversation(*root, "Checkout", "/tmp/shop");
    runtime->setDispatching({"m1"});
    ASSERT_TRUE(root->hasRunningWork());
    SettingsAccounts busy(*root, {});
    for (const char *name : {"Sign out", "account-2 Remove", "account-3 Remove"}) {
        EXPECT_FALSE(busy.button(QString::fromLatin1(name))->isEnabled()) << name;
        EXPECT_EQ(busy.button(QString::fromLatin1(name))->toolTip(), QStringLiteral("Stop running conversations first"));
    }
    for (const char *name : {"Check again", "account-2 Sign in", "account-3 Check"})
        EXPECT_TRUE(busy.button(QString::fromLatin1(name))->isEnabled()) << name;

    // Remove asks nothing and forgets the slot.
    runtime->setDispatching({});
    settle();
    accounts.button(QStringLiteral("account-3 Remove"))->click();
    settle();
    EXPECT_EQ(slotRows(accounts), (std::vector<QString>{QStringLiteral("Switch accounts at a usage limit"),
                                                        QStringLiteral("account-2")}));
    accounts.switchSwitch()->click();
    settle();
    EXPECT_FALSE(root->settings().switchClaudeAccountOnLimit);
}

// Appearing checks the primary account only while nothing is known of it:
// the check the fixture's Claude answers with a failure shows in place.
TEST_F(SettingsAccountsTest, AppearingChecksTheAccountOnlyWhileItsStatusIsUnknown)
{
    for (Status known : {Status::signedOut, Status::expired, Status::signedIn}) {
        root->shared().setClaudeAccount(state(known));
        SettingsAccounts accounts(*root, {});
        accounts.show();
        EXPECT_FALSE(root->shared().claudeAccount().checking) << int(known);
        settle();
        EXPECT_EQ(root->shared().claudeAccount().status, known);
    }
    root->shared().setClaudeAccount(state(Status::unknown));
    SettingsAccounts accounts(*root, {});
    accounts.show();
    EXPECT_TRUE(testing::waitUntil([&] { return root->shared().claudeAccount().status != Status::unknown; }));
    EXPECT_FALSE(root->shared().claudeAccount().checking);
}

TEST_F(SettingsAccountsTest, APrimaryRefusalShowsInItsOwnRow)
{
    root->shared().setClaudeRefusals(
        {{"primary", ClaudeRefusal{std::string("ann@example.com"), "Usage limit reached.", root->services().clock.now()}}});
    SettingsAccounts accounts(*root, {});
    bool shown = false;
    for (QLabel *label : accounts.findChildren<QLabel *>())
        shown = shown || label->text() == QStringLiteral("ann@example.com: Usage limit reached.");
    EXPECT_TRUE(shown);
}

class AccountsUnusedBrowser final : public BrowserDesktop {
public:
    void openWithDefault(const QUrl &, QObject &caller, DesktopOpenFailed failed) override
    {
        testing::refuseOpening(caller, std::move(failed));
    }
    void alert(const BrowserOpenFailure &) override {}
};

// The registry group over a real account without a configuration: nobody is
// signed in, the tokens would go to the owner-only file, and a sign-in says
// that this build has no registry.
TEST_F(SettingsAccountsTest, TheRegistryGroupShowsTheSignInAndWhereItIsKept)
{
    QTemporaryDir folder;
    QSettings defaults(folder.filePath(QStringLiteral("Quorl.conf")), QSettings::IniFormat);
    testing::ManualClock clock;
    AccountsUnusedBrowser browser;
    OwnerFileSecretStore secrets(std::filesystem::path(folder.path().toStdString()) / "sign-in.json");
    auto account = std::make_unique<RegistryAccount>(
        std::nullopt, RegistryAccount::Services{clock, browser, secrets, &defaults, RegistryHTTP(), {}, 3000});
    RegistryLibrary library(std::move(account), {clock, std::filesystem::path(folder.path().toStdString()) / "journal"});
    SettingsAccounts accounts(*root, [&library](QWidget *parent) { return new RegistryAccountControls(library, parent); });
    auto *controls = accounts.findChild<RegistryAccountControls *>();
    ASSERT_NE(controls, nullptr);
    EXPECT_EQ(controls->stateText()->text(), QStringLiteral("Sign in to save your patterns and reuse them across projects."));
    ASSERT_NE(controls->button(QStringLiteral("Sign in to Quorl")), nullptr);
    EXPECT_EQ(controls->button(QStringLiteral("Sign out")), nullptr);
    EXPECT_TRUE(controls->testBadge()->isHidden());
    EXPECT_EQ(controls->storageText()->text().toStdString(), secrets.notice());
    EXPECT_EQ(controls->storageText()->isHidden(), secrets.notice().empty());

    controls->button(QStringLiteral("Sign in to Quorl"))->click();
    settle();
    ASSERT_TRUE(testing::waitUntil([&] { return !controls->errorText()->isHidden(); }));
    EXPECT_EQ(controls->errorText()->text(), QStringLiteral("Quorl sign-in is not configured in this build."));
}

} // namespace
} // namespace quorl
