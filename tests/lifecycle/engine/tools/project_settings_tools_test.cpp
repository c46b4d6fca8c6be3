#include "app/model/app_shared.h"
#include "app/recent_projects.h"
#include "core/quorl_error.h"
#include "engine_fixture.h"
#include "lifecycle/engine/tools/project_settings_tools.h"
#include "lifecycle/engine/tools/tool_arguments.h"
#include "record/operations/setup_finding_operations.h"
#include "record/setup/finding.h"
#include "support/run_task.h"

#include <fstream>

namespace quorl::testing {
namespace {

namespace fs = std::filesystem;

std::string trimmedFolder(std::string folder)
{
    folder.erase(0, folder.find_first_not_of(' '));
    folder.erase(folder.find_last_not_of(' ') + 1);
    return folder;
}

class ProjectSettingsToolsTest : public EngineTest {
protected:
    void SetUp() override
    {
        openProject();
        manager = conversation(ConversationRole::projectManager);
    }

    fs::path settingsFile() const { return project / ".quorl" / "project.json"; }

    void writeSettings(const std::string &text) const
    {
        fs::create_directories(settingsFile().parent_path());
        std::ofstream(settingsFile(), std::ios::binary) << text;
    }

    std::string settings() const { return read(settingsFile()); }

    AgentToolCall settingsCall(const std::string &tool, std::string_view arguments) const
    {
        AgentToolCall call = toolCall(*manager, tool, ConversationRole::projectManager);
        call.arguments = JSONValue::decode(arguments);
        return call;
    }

    std::shared_ptr<ConversationRuntime> manager;
};

TEST_F(ProjectSettingsToolsTest, WritesOnlyWhatDiffersInTheFilesOwnOrder)
{
    writeSettings("{\n  \"zeta\": [1, 2],\n  \"name\": \"Shop\",\n  \"quorl\": {\n    \"tonightAt\": \"22:00\",\n"
                  "    \"colour\": \"#112233\"\n  },\n  \"worktreeDirectory\": \"../trees\"\n}\n");
    const JSONValue answer = call(settingsCall(
        "set_project_settings",
        R"({"tonight_at": " 7:30 ", "setup_command": " make env ", "colour": "#ABC", "name": "Shop",
            "worktree_directory": "../trees"})"));
    EXPECT_EQ(answer["changed"].encode(),
              R"(["name","colour","worktree_directory","setup_command","tonight_at"])");
    EXPECT_EQ(settings(), "{\n  \"zeta\": [\n    1,\n    2\n  ],\n  \"name\": \"Shop\",\n  \"quorl\": {\n    "
                          "\"tonightAt\": \"07:30\",\n    \"colour\": \"#aabbcc\",\n    \"setupCommand\": \"make env\"\n"
                          "  },\n  \"worktreeDirectory\": \"../trees\"\n}\n");

    call(settingsCall("set_project_settings", R"({"colour": " None ", "setup_command": "  "})"));
    EXPECT_EQ(settings(), "{\n  \"zeta\": [\n    1,\n    2\n  ],\n  \"name\": \"Shop\",\n  \"quorl\": {\n    "
                          "\"tonightAt\": \"07:30\"\n  },\n  \"worktreeDirectory\": \"../trees\"\n}\n");
    EXPECT_EQ(call(settingsCall("set_project_settings", R"({"disk_floor_gb": 0})"))["changed"].encode(),
              R"(["disk_floor_gb"])");
}

TEST_F(ProjectSettingsToolsTest, RefusesBeforeWritingAnything)
{
    const std::string original = "{\"name\": \"Shop\"}";
    writeSettings(original);
    const std::string unsafe = "\u2019 resolves to ";
    const struct {
        std::string arguments;
        std::string refusal;
    } cases[] = {
        {R"({})", "set_project_settings needs at least one setting to change."},
        {R"({"conventions": null})", "set_project_settings needs at least one setting to change."},
        {R"({"name": "New", "tonight_at": "24:00"})",
         "set_project_settings: tonight_at must be a time like 22:00, not \u201824:00\u2019."},
        {R"({"tonight_at": "22"})", "set_project_settings: tonight_at must be a time like 22:00, not \u201822\u2019."},
        {R"({"colour": " 2563eb"})", "set_project_settings: colour \u2018 2563eb\u2019 is not a hex colour like #2563eb."},
        {R"({"name": "New", "conventions": ["general:dry", "general:dry"]})", "A convention is chosen once."},
        {R"({"conventions": ["x:y"]})", "Quorl has no convention x:y."},
        {R"({"disk_floor_gb": -1})", "set_project_settings: disk_floor_gb must be a whole number."},
        {R"({"name": 4})", "set_project_settings: name must be text."},
    };
    for (const auto &refused : cases) {
        EXPECT_EQ(refusal(settingsCall("set_project_settings", refused.arguments)), refused.refusal)
            << refused.arguments;
        EXPECT_EQ(settings(), original) << refused.arguments;
    }
    const std::string parent = fs::weakly_canonical(project.parent_path()).string();
    const std::string root = fs::weakly_canonical(project).string();
    const std::pair<std::string, std::string> folders[] = {{"/", "/"}, {"..", parent}, {" . ", root},
                                                           {parent, parent}, {"../shop/", root}};
    for (const auto &[folder, resolved] : folders) {
        const std::string sentence = refusal(settingsCall(
            "set_project_settings", R"({"worktree_directory": )" + JSONValue(folder).encode() + "}"));
        EXPECT_TRUE(sentence.starts_with("set_project_settings: worktree_directory \u2018"
                                         + trimmedFolder(folder) + unsafe + resolved + ", "))
            << sentence;
        EXPECT_EQ(settings(), original) << folder;
    }
    EXPECT_EQ(refusal(settingsCall("set_project_settings", R"({"worktree_directory": "../shop-trees"})")), "");

    // The file is read and written off the main thread: even a refusal
    // comes only after the call handed the main thread back.
    auto refusing = setProjectSettings(
        engine().held(),
        LifecycleCaller{QUuid::createUuid(), ConversationRole::projectManager, std::nullopt, std::nullopt},
        ToolArguments("set_project_settings", JSONValue::decode(R"({"colour": " 2563eb"})")));
    EXPECT_FALSE(refusing.isReady()) << "the settings were read on the main thread";
    EXPECT_THROW(runTask(std::move(refusing)), QuorlError);
}

TEST_F(ProjectSettingsToolsTest, RemembersTheProjectOnlyWhenNameOrColourChange)
{
    writeSettings("{\"name\": \"Shop\"}\n");
    const std::vector<RecentProject> others{RecentProject("/elsewhere"), RecentProject(project.string())};
    testing::replaceRecentProjects(*session, others);
    call(settingsCall("set_project_settings", R"({"name": "Shop", "tonight_at": "21:00"})"));
    EXPECT_EQ(session->shared().recentProjects(), others);
    call(settingsCall("set_project_settings", R"({"name": "Shop floor"})"));
    testing::runTask(session->recentProjectsSettled());
    ASSERT_FALSE(session->shared().recentProjects().empty());
    EXPECT_EQ(session->shared().recentProjects().front().path, project.string());
    EXPECT_EQ(session->shared().recentProjects().front().name, "Shop floor");
}

TEST_F(ProjectSettingsToolsTest, ResolveSetupDismissesAPartOrConfirmsItIsSet)
{
    EXPECT_EQ(refusal(settingsCall("resolve_setup", R"({"part": "readme", "none": false})")),
              "resolve_setup: README is not set yet: README.md is missing. Set it, or resolve it with none true if "
              "the project has none.");
    const JSONValue dismissed = call(settingsCall("resolve_setup", R"({"part": "readme", "none": true})"));
    EXPECT_EQ(dismissed["status"].string(), "none");
    EXPECT_EQ(dismissed["part"].string(), "readme");
    for (const JSONValue &line : dismissed["to_set_up"].array())
        EXPECT_FALSE(line.string()->starts_with("readme: ")) << *line.string();
    const std::optional<Finding> dismissal = runTask(
        store().perform([](StoreSession &s) { return setupDismissal(s, SetupPart::readme, std::nullopt); }));
    ASSERT_TRUE(dismissal);
    EXPECT_EQ(dismissal->why, "README.md is missing");

    write(project / "README.md", "# Shop\n\nA shop for bicycles.\n");
    EXPECT_EQ(call(settingsCall("resolve_setup", R"({"part": "readme"})"))["status"].string(), "set");
    EXPECT_EQ(refusal(settingsCall("resolve_setup", R"({"part": "Readme"})")),
              "resolve_setup: part \u2018Readme\u2019 is not one of the choices.");
}

} // namespace
} // namespace quorl::testing
