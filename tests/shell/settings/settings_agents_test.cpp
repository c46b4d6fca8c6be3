#include "app/app_model_fixture.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "shell/settings/settings_agents.h"
#include "support/wait_until.h"
#include "workspace_kit/settings_layout.h"

#include <QComboBox>
#include <QLabel>

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;

class SettingsAgentsTest : public ::testing::Test, protected testing::AppModelFixture {
protected:
    void SetUp() override
    {
        root = makeRoot(false);
        root->shared().setClaudeModels({{"opus", "Opus"}, {"claude-haiku-4-5", "Haiku"}});
        root->shared().setClaudeModelEfforts({{"opus", {"low", "medium", "high"}}, {"claude-haiku-4-5", {"low"}}});
    }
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

    static void choose(QComboBox *picker, const QString &title)
    {
        const int index = picker->findText(title);
        ASSERT_GE(index, 0) << title.toStdString();
        picker->setCurrentIndex(index);
        Q_EMIT picker->activated(index);
    }

    static std::vector<QString> entries(QComboBox *picker)
    {
        std::vector<QString> titles;
        for (int index = 0; index < picker->count(); ++index)
            titles.push_back(picker->itemText(index));
        return titles;
    }

    std::unique_ptr<AppModel> root;
};

TEST_F(SettingsAgentsTest, EveryRoleButTheReleaseAgentHasARowShowingItsDefaults)
{
    SettingsAgents agents(*root);
    for (ConversationRole role : {ConversationRole::projectManager, ConversationRole::planner,
                                  ConversationRole::coordinator, ConversationRole::developer,
                                  ConversationRole::patternChecker, ConversationRole::retro, ConversationRole::adhoc}) {
        const auto pickers = agents.pickers(role);
        ASSERT_NE(pickers.model, nullptr) << title(role);
        EXPECT_EQ(pickers.model->currentText(), QStringLiteral("Default"));
        EXPECT_EQ(pickers.effort->currentText(), QStringLiteral("Default"));
        EXPECT_EQ(pickers.permissions->currentText(), QStringLiteral("Full access"));
    }
    EXPECT_EQ(agents.pickers(ConversationRole::releaseAgent).model, nullptr);
    EXPECT_EQ(entries(agents.pickers(ConversationRole::developer).permissions),
              (std::vector<QString>{QStringLiteral("Full access"), QStringLiteral("Ask permission"),
                                    QStringLiteral("Auto-edit"), QStringLiteral("Plan")}));
    EXPECT_EQ(entries(agents.pickers(ConversationRole::developer).effort),
              (std::vector<QString>{QStringLiteral("Default"), QStringLiteral("Low"), QStringLiteral("Medium"),
                                    QStringLiteral("High")}));
    EXPECT_EQ(agents.rolesGroup()->note(), nullptr);
}

// Where the Claude program refuses Full access, the section neither offers
// it nor shows it as what a role starts with.
TEST_F(SettingsAgentsTest, WhereClaudeRefusesFullAccessItIsNeitherOfferedNorShownAsTheDefault)
{
    root->shutdown();
    claudeRefusesFullAccess = true;
    root = makeRoot(false);
    SettingsAgents agents(*root);
    for (ConversationRole role : {ConversationRole::projectManager, ConversationRole::developer, ConversationRole::adhoc}) {
        SCOPED_TRACE(title(role));
        QComboBox *permissions = agents.pickers(role).permissions;
        ASSERT_NE(permissions, nullptr);
        EXPECT_EQ(permissions->currentText(), QStringLiteral("Auto-edit"));
        EXPECT_EQ(entries(permissions), (std::vector<QString>{QStringLiteral("Ask permission"),
                                                              QStringLiteral("Auto-edit"), QStringLiteral("Plan")}));
    }
}

TEST_F(SettingsAgentsTest, AModelChangeResetsTheEffortAndTheDefaultRecordRemovesTheEntry)
{
    AppSettings settings = root->settings();
    settings.agents["releaseAgent"] = AgentDefaults{"opus", "high", "plan"};
    root->setSettings(settings);
    SettingsAgents agents(*root);
    auto developer = [&] { return agents.pickers(ConversationRole::developer); };
    choose(developer().model, QStringLiteral("Opus"));
    settle();
    choose(developer().effort, QStringLiteral("High"));
    settle();
    choose(developer().permissions, QStringLiteral("Plan"));
    settle();
    EXPECT_EQ(AppSettings::read(state).agents.at("developer"), (AgentDefaults{"opus", "high", "plan"}));

    choose(developer().model, QStringLiteral("Haiku"));
    settle();
    EXPECT_EQ(AppSettings::read(state).agents.at("developer"), (AgentDefaults{"claude-haiku-4-5", "", "plan"}));
    EXPECT_EQ(developer().effort->currentText(), QStringLiteral("Default"));

    choose(developer().model, QStringLiteral("Default"));
    settle();
    choose(developer().permissions, QStringLiteral("Full access"));
    settle();
    const AppSettings saved = AppSettings::read(state);
    EXPECT_EQ(saved.agents.count("developer"), 0u);
    EXPECT_EQ(saved.agents.at("releaseAgent"), (AgentDefaults{"opus", "high", "plan"})) << "never touched";
}

TEST_F(SettingsAgentsTest, AStaleStoredModelStaysSelectedAndTheNoteFollowsTheList)
{
    AppSettings settings = root->settings();
    settings.agents["planner"] = AgentDefaults{"claude-2", "ultra", "default"};
    root->setSettings(settings);
    root->shared().setClaudeModels({});
    root->shared().setClaudeModelsIssue(std::string("Claude is not signed in."));
    SettingsAgents agents(*root);
    const auto planner = agents.pickers(ConversationRole::planner);
    EXPECT_EQ(planner.model->currentText(), QStringLiteral("claude-2"));
    EXPECT_EQ(planner.model->count(), 2);
    EXPECT_EQ(planner.effort->currentText(), QStringLiteral("Ultra"));
    ASSERT_NE(agents.rolesGroup()->note(), nullptr);
    EXPECT_EQ(agents.rolesGroup()->note()->text(),
              QStringLiteral("The model list could not be read: Claude is not signed in."));

    ClaudeDefaults cli;
    cli.model = "opus";
    root->shared().setClaudeModelsIssue(std::nullopt);
    root->shared().setClaudeModels({{"opus", "Opus"}});
    agents.setCLIDefaults(cli);
    settle();
    EXPECT_EQ(agents.rolesGroup()->note(), nullptr);
    EXPECT_EQ(agents.pickers(ConversationRole::developer).model->itemText(0), QStringLiteral("Default (Opus)"));
}

// Showing the section reads the Claude CLI's settings again, so an edit made
// meanwhile names the default the next time.
TEST_F(SettingsAgentsTest, ShowingTheSectionRereadsTheCLIDefaults)
{
    write(home / ".claude" / "settings.json", R"({"model": "opus", "modelSettings": {"opus": {"effortLevel": "high"}}})");
    SettingsAgents agents(*root);
    agents.show();
    ASSERT_TRUE(testing::waitUntil([&] { return agents.cli().model.has_value(); }));
    EXPECT_EQ(agents.pickers(ConversationRole::developer).model->itemText(0), QStringLiteral("Default (Opus)"));
    EXPECT_EQ(agents.pickers(ConversationRole::developer).effort->itemText(0), QStringLiteral("Default (high)"));

    agents.hide();
    write(home / ".claude" / "settings.json", R"({"model": "claude-haiku-4-5"})");
    agents.show();
    ASSERT_TRUE(testing::waitUntil([&] { return agents.cli().model == std::optional<std::string>("claude-haiku-4-5"); }));
    EXPECT_EQ(agents.pickers(ConversationRole::developer).model->itemText(0), QStringLiteral("Default (Haiku)"));
}

} // namespace
} // namespace quorl
