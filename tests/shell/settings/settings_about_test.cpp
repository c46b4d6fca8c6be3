#include "app/app_log.h"
#include "app/app_model_fixture.h"
#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "conversations/usage/claude_activity.h"
#include "platform/browsers/browser_opener.h"
#include "platform/desktop/file_reveal.h"
#include "platform/secrets/owner_file_secret_store.h"
#include "registry/registry_account.h"
#include "registry/registry_library.h"
#include "shell/settings/settings_about.h"
#include "shell/settings/settings_storage.h"
#include "shell/settings/settings_switch.h"
#include "shell/settings/settings_updates_group.h"
#include "shell/settings/support_snapshot.h"
#include "shell/settings/update_controller.h"
#include "support/manual_clock.h"
#include "support/refused_opening.h"
#include "workspace_kit/settings_layout.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;

class SettingsAboutReveal final : public FileReveal {
public:
    std::vector<QUrl> revealed;
    void reveal(const QUrl &file) override { revealed.push_back(file); }
};

class SettingsAboutBrowser final : public BrowserDesktop {
public:
    void openWithDefault(const QUrl &, QObject &caller, DesktopOpenFailed failed) override
    {
        testing::refuseOpening(caller, std::move(failed));
    }
    void alert(const BrowserOpenFailure &) override {}
};

class SettingsAboutTest : public ::testing::Test, protected testing::AppModelFixture {
protected:
    void SetUp() override { root = makeRoot(false); }
    void TearDown() override
    {
        root->shutdown();
        for (int turn = 0; turn < 4; ++turn)
            QCoreApplication::processEvents();
    }

    std::unique_ptr<AppModel> root;
    testing::ManualClock clock;
    UpdateController updates{std::make_unique<UnavailableSoftwareUpdater>(), clock, "updates.example.org"};
};

TEST_F(SettingsAboutTest, TheSupportSnapshotIsNineLinesEndedByLineFeeds)
{
    updates.start({});
    const std::string expected = "Quorl\n"
                                 "Version: "
                                 + std::string(QUORL_VERSION)
                                 + "\n"
                                   "Build: development\n"
                                   "Native conversations: 0\n"
                                   "Foreground work: 0\n"
                                   "Owned background tasks: 0\n"
                                   "Section: "
                                 + std::string(title(root->section()))
                                 + "\n"
                                   "Claude authentication: subscription only\n"
                                   "Updates: Updates disabled\n";
    EXPECT_EQ(supportSnapshot(*root, updates.status().label()), expected);

    ClaudeActivity activity;
    activity.tasks = {{"t1", "build"}, {"t2", "watch"}};
    listConversation(*root, "Checkout", "/tmp/shop")->setClaudeActivity(activity);
    listConversation(*root, "Search", "/tmp/shop");
    const std::string counted = supportSnapshot(*root, "Up to date");
    EXPECT_NE(counted.find("Native conversations: 2\n"), std::string::npos) << counted;
    EXPECT_NE(counted.find("Owned background tasks: 2\n"), std::string::npos) << counted;
    EXPECT_TRUE(counted.ends_with("Updates: Up to date\n"));
}

TEST_F(SettingsAboutTest, CopiesTheSnapshotRevealsTheLogAndOpensHelp)
{
    updates.start({});
    SettingsAboutReveal reveal;
    std::vector<QString> opened;
    SettingsAbout about(*root, {&updates, &reveal, [&opened](const QString &scene) { opened.push_back(scene); }});
    EXPECT_TRUE(about.snapshotText()->text().startsWith(QStringLiteral("Quorl\nVersion: ")));
    EXPECT_TRUE(about.snapshotText()->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    about.copyButton()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), supportSnapshot(*root, "Updates disabled"));
    about.helpButton()->click();
    EXPECT_EQ(opened, std::vector<QString>{QStringLiteral("app-guide")});

    const std::optional<fs::path> log = root->log().revealURL();
    EXPECT_EQ(about.revealButton()->isEnabled(), log.has_value());
    about.revealButton()->click();
    EXPECT_EQ(reveal.revealed.size(), log ? 1u : 0u);

    const fs::path home = "/home/ann";
    EXPECT_EQ(SettingsAbout::diagnosticsText(std::nullopt, home), QStringLiteral("Not written in this session"));
    EXPECT_EQ(SettingsAbout::diagnosticsText(home / ".local/share/Quorl/Logs/quorl.jsonl", home),
              QStringLiteral("~/.local/share/Quorl/Logs"));
    EXPECT_EQ(SettingsAbout::diagnosticsText(fs::path("/var/log/quorl/quorl.jsonl"), home),
              QStringLiteral("/var/log/quorl"));
}

TEST_F(SettingsAboutTest, TheUpdatesGroupFollowsTheChecker)
{
    SettingsUpdatesGroup group(updates);
    const auto value = [&group](const char *label) {
        for (SettingsRow *row : group.findChildren<SettingsRow *>())
            if (row->label() && row->label()->text() == QString::fromLatin1(label))
                return qobject_cast<SettingsValue *>(row->control())->text();
        return QString();
    };
    const auto settle = [] {
        for (int turn = 0; turn < 4; ++turn)
            QCoreApplication::processEvents();
    };
    EXPECT_EQ(value("Update state"), QStringLiteral("Not checked yet"));
    EXPECT_EQ(value("Last check"), QStringLiteral("Never"));
    EXPECT_EQ(group.findChild<SettingsGroup *>()->note(), nullptr);
    EXPECT_EQ(group.checkButton()->text(), QStringLiteral("Check for Updates"));

    updates.start({});
    settle();
    EXPECT_EQ(value("Update state"), QStringLiteral("Updates disabled"));
    // Nothing above the reason promises checks that never run.
    QStringList said;
    for (const QLabel *label : group.findChildren<QLabel *>())
        said << label->text();
    EXPECT_TRUE(said.contains(QStringLiteral("This build does not check for updates.")))
        << said.join(QStringLiteral("|")).toStdString();
    EXPECT_FALSE(said.join(QStringLiteral(" ")).contains(QStringLiteral("every 30 minutes")));
    ASSERT_NE(group.findChild<SettingsGroup *>()->note(), nullptr);
    EXPECT_EQ(group.findChild<SettingsGroup *>()->note()->text(),
              QStringLiteral("This build does not update itself; update it from its source or your package manager."));
    EXPECT_FALSE(group.checkButton()->isEnabled());
    EXPECT_FALSE(group.automaticSwitch()->parentWidget()->isEnabled());

    struct Case {
        std::function<void()> event;
        const char *button;
        bool enabled;
    };
    for (const Case &c : std::vector<Case>{{[&] { updates.mayPerformUpdateCheck(); }, "Checking…", false},
                                           {[&] { updates.willDownloadUpdate("2.1"); }, "Checking…", false},
                                           {[&] { updates.willInstallUpdateOnQuit("2.1", [] {}); }, "Relaunch to Update", true},
                                           {[&] { updates.didNotFindUpdate(); }, "Check for Updates", true}}) {
        c.event();
        settle();
        EXPECT_EQ(group.checkButton()->text(), QString::fromUtf8(c.button)) << updates.status().label();
        EXPECT_EQ(group.checkButton()->isEnabled(), c.enabled) << updates.status().label();
    }
    EXPECT_EQ(value("Last check"), SettingsUpdatesGroup::lastCheckText(clock.now()));
    EXPECT_NE(value("Last check"), QStringLiteral("Never"));
}

TEST_F(SettingsAboutTest, StorageShowsTheFullStateFolderAndOpensIt)
{
    std::vector<QUrl> opened;
    SettingsStorage storage(*root, [&opened](const QUrl &folder) { opened.push_back(folder); });
    const QString folder = QString::fromStdString(root->stateDirectory().string());
    bool shown = false;
    for (QLabel *label : storage.findChildren<QLabel *>())
        shown = shown || label->text() == folder;
    EXPECT_TRUE(shown) << folder.toStdString();
    storage.openButton()->click();
    EXPECT_EQ(opened, std::vector<QUrl>{QUrl::fromLocalFile(folder)});
}

TEST_F(SettingsAboutTest, DebugShowsTheRegistryInUseAndSwitchesOnlyWithATestOne)
{
    EXPECT_EQ(SettingsDebug::signedInText(std::nullopt), QStringLiteral("Not signed in"));
    EXPECT_EQ(SettingsDebug::signedInText(RegistryUser{"u1", std::string("Ann"), std::string("ann@example.com")}),
              QStringLiteral("ann@example.com \u00b7 u1"));
    EXPECT_EQ(SettingsDebug::signedInText(RegistryUser{"u1", std::string("Ann"), std::nullopt}),
              QStringLiteral("Ann \u00b7 u1"));
    EXPECT_EQ(SettingsDebug::signedInText(RegistryUser{"u1", std::nullopt, std::nullopt}), QStringLiteral(" \u00b7 u1"));

    QTemporaryDir folder;
    QSettings defaults(folder.filePath(QStringLiteral("Quorl.conf")), QSettings::IniFormat);
    SettingsAboutBrowser browser;
    OwnerFileSecretStore secrets(fs::path(folder.path().toStdString()) / "sign-in.json");
    RegistryConfiguration configuration;
    configuration.apiURL = "https://registry.example.org/api";
    configuration.testAPIURL = "https://test.registry.example.org/api";
    struct Case {
        std::optional<RegistryConfiguration> configuration;
        bool withTest;
        const char *address;
        bool enabled;
    };
    RegistryConfiguration realOnly = configuration;
    realOnly.testAPIURL.reset();
    for (const Case &c : std::vector<Case>{{std::nullopt, false, "Not configured in this build", false},
                                           {realOnly, false, "https://registry.example.org/api", false},
                                           {configuration, true, "https://registry.example.org/api", true}}) {
        auto account = std::make_unique<RegistryAccount>(
            c.configuration, RegistryAccount::Services{clock, browser, secrets, &defaults, RegistryHTTP(), {}, 3000});
        RegistryLibrary library(std::move(account), {clock, fs::path(folder.path().toStdString()) / "journal"});
        SettingsDebug debug(library);
        EXPECT_EQ(debug.addressText()->text(), QString::fromLatin1(c.address));
        EXPECT_EQ(debug.userText()->text(), QStringLiteral("Not signed in"));
        EXPECT_TRUE(debug.realButton()->isChecked());
        EXPECT_EQ(debug.testButton()->isEnabled(), c.enabled) << c.address;
        EXPECT_FALSE(debug.errorText()->parentWidget()->parentWidget()->isVisibleTo(&debug));
    }
}

} // namespace
} // namespace quorl
