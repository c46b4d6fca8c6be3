#include "app/app_settings.h"
#include "core/json/decoding_error.h"

#include <QTemporaryDir>

#include <fstream>

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;

AppSettings decodedSettings(const std::string &text)
{
    return AppSettings::decode(JSONValue::decode(text));
}

AgentDefaults agent(std::string model)
{
    return {std::move(model), "", "bypassPermissions"};
}

class AppSettingsFile : public ::testing::Test {
protected:
    QTemporaryDir dir;
    fs::path directory = fs::path(dir.path().toStdString());

    void writeFile(const std::string &text) { std::ofstream(directory / "settings.json") << text; }
    std::string fileText()
    {
        std::ifstream stream(directory / "settings.json");
        return {std::istreambuf_iterator<char>(stream), {}};
    }
};

TEST_F(AppSettingsFile, NoFileGivesTheDefaultsAndWritesNothing)
{
    EXPECT_EQ(AppSettings::read(directory), AppSettings{});
    EXPECT_FALSE(fs::exists(directory / "settings.json"));
}

TEST(AppSettings, EmptyObjectAndNullsReadAsDefaults)
{
    const AppSettings settings = decodedSettings(R"({"showInMenuBar": null, "agents": null})");
    EXPECT_EQ(settings, AppSettings{});
    EXPECT_TRUE(settings.notifyWhenNeeded && settings.showInMenuBar && settings.useDictelForDictation
                && settings.switchClaudeAccountOnLimit);
    EXPECT_FALSE(settings.showProjectPanel);
    EXPECT_EQ(settings.projectPanelPosition, ProjectPanelPosition::topRight);
}

TEST(AppSettings, WrongTypesAndUnknownPositionsFailTheWholeRead)
{
    for (const char *text : {R"({"projectPanelPosition": "middle"})", R"({"showInMenuBar": "yes"})",
                             R"({"agents": {"planner": "opus"}})", R"({"agents": {"planner": {"model": 3}}})", "[]"})
        EXPECT_THROW(decodedSettings(text), DecodingError) << text;
}

TEST(AppSettings, AnAgentEntryFillsMissingKeysWithTheFallback)
{
    const AppSettings settings = decodedSettings(R"({"agents": {"developer": {"model": "opus"}}})");
    EXPECT_EQ(settings.defaults(ConversationRole::developer), agent("opus"));
}

TEST(AppSettings, RenamesOlderRoleKeysWithoutOverridingPresentOnes)
{
    struct Case {
        const char *agents;
        AppSettings::Agents expected;
    };
    const std::vector<Case> cases{
        {R"({"planner_coordinator": {"model": "X"}})", {{"planner", agent("X")}, {"coordinator", agent("X")}}},
        {R"({"spike": {"model": "A"}, "planner_coordinator": {"model": "B"}})",
         {{"planner", agent("B")}, {"coordinator", agent("B")}}},
        {R"({"spike": {"model": "A"}})", {{"planner", agent("A")}}},
        {R"({"planner": {"model": "P"}, "planner_coordinator": {"model": "B"}})",
         {{"planner", agent("P")}, {"coordinator", agent("B")}}},
        {R"({"pattern_checker": {"model": "C"}, "reviewer": {"model": "R"}})", {{"pattern_checker", agent("C")}}},
        {R"({"triage": {"model": "T"}})", {{"triage", agent("T")}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(decodedSettings(std::string(R"({"agents": )") + c.agents + "}").agents, c.expected) << c.agents;
    EXPECT_EQ(decodedSettings(R"({"agents": {"triage": {"model": "T"}}})").defaults(ConversationRole::planner), AgentDefaults{});
}

TEST(AppSettings, SettingTheFallbackRemovesTheRole)
{
    AppSettings settings;
    settings.set(agent("opus"), ConversationRole::retro);
    EXPECT_EQ(settings.agents.size(), 1u);
    settings.set(AgentDefaults{}, ConversationRole::retro);
    EXPECT_TRUE(settings.agents.empty());
    EXPECT_EQ(settings.defaults(ConversationRole::retro), AgentDefaults{});
}

TEST_F(AppSettingsFile, WritesEveryKeySortedAndRoundTrips)
{
    AppSettings settings;
    settings.set({"opus", "high", "plan"}, ConversationRole::planner);
    settings.showProjectPanel = true;
    settings.projectPanelPosition = ProjectPanelPosition::bottomMiddle;
    settings.write(directory);
    const std::string text = fileText();
    EXPECT_EQ(text.find("projectPanelDisplay"), std::string::npos);
    std::vector<std::size_t> positions;
    for (const char *key : {"\"agents\"", "\"effort\"", "\"model\"", "\"permissions\"", "\"notifyWhenNeeded\"",
                            "\"projectPanelPosition\"", "\"showInMenuBar\"", "\"showProjectPanel\"",
                            "\"switchClaudeAccountOnLimit\"", "\"useDictelForDictation\""})
        positions.push_back(text.find(key));
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_EQ(std::count(positions.begin(), positions.end(), std::string::npos), 0);
    EXPECT_EQ(AppSettings::read(directory), settings);

    settings.projectPanelDisplay = "DELL U2720Q";
    settings.write(directory);
    EXPECT_EQ(AppSettings::read(directory), settings);
}

TEST_F(AppSettingsFile, UnknownKeysAreIgnoredAndBrokenFilesThrow)
{
    writeFile(R"({"later": 1, "showInMenuBar": false})");
    EXPECT_FALSE(AppSettings::read(directory).showInMenuBar);
    writeFile("{ not json");
    EXPECT_THROW(AppSettings::read(directory), JSONError);
}

} // namespace
} // namespace quorl
