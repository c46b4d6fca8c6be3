#include "project/project_colour.h"
#include "project/project_profile.h"
#include "project/workspace_conventions.h"

#include "settings_file_fixture.h"
#include "support/failure_of.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using testing::failureOf;

using ProjectProfileFile = testing::SettingsFileFixture;
using Ids = std::vector<std::string>;

TEST_F(ProjectProfileFile, LoadsTheCurrentKeysElseTheOlderOnesOrNamesWhatIsWrong)
{
    struct Case {
        std::optional<std::string> text;
        ProjectProfile profile;
        std::string failure;
    };
    const std::vector<Case> cases{
        {std::nullopt, {}, ""},
        {R"({"name": "   ", "projectName": "Demo"})", {"Demo", {}, {}}, ""},
        {R"({"name": " Shop \n", "projectName": "Demo"})", {"Shop", {}, {}}, ""},
        {R"({"headerColor": "#ABC"})", {{}, "#aabbcc", {}}, ""},
        {R"({"quorl": {"colour": " #2563EB\t"}, "headerColor": "#abc"})", {{}, "#2563eb", {}}, ""},
        {R"({"quorl": {"colour": "blue"}})", {}, "The project's colour must be a hex colour like #2563eb, not \u2018blue\u2019."},
        {R"({"quorl": []})", {}, "The project's quorl settings must be an object."},
        {R"({"quorl": null})", {}, "The project's quorl settings must be an object."},
        {R"({"name": 3})", {}, "The project's name setting must be text."},
        {R"({"headerColor": true})", {}, "The project's headerColor setting must be text."},
        {R"({"conventions": ["general:dry", "x:y", "general:dry"]})", {{}, {}, Ids{"general:dry", "general:dry"}}, ""},
        {R"({"conventions": null, "activeConventions": ["git:commit-as-you-go", "nope"]})",
         {{}, {}, Ids{"git:commit-as-you-go"}}, ""},
        {R"({"conventions": []})", {{}, {}, Ids{}}, ""},
        {R"({"conventions": "general:dry"})", {}, "The project's conventions setting must be a list of convention ids."},
        {R"({"activeConventions": [1]})", {}, "The project's activeConventions setting must be a list of convention ids."},
    };
    for (const Case &testCase : cases) {
        fs::remove_all(project / ".quorl");
        if (testCase.text)
            write(*testCase.text);
        const std::string shown = testCase.text.value_or("no file");
        if (testCase.failure.empty())
            EXPECT_EQ(ProjectProfile::load(project), testCase.profile) << shown;
        else
            EXPECT_EQ(failureOf([&] { ProjectProfile::load(project); }), testCase.failure) << shown;
    }
}

TEST(ProjectProfileValidation, RefusesBadColoursUnknownAndRepeatedConventions)
{
    const std::vector<std::pair<ProjectProfile, std::string>> cases{
        {{"Shop", "#abc", Ids{"general:dry", "errors:fail-fast"}}, ""},
        {{{}, " #2563eb ", {}}, ""},
        {{{}, "2563eb", {}}, "A project colour is a hex colour like #2563eb, not \u20182563eb\u2019."},
        {{{}, {}, Ids{"general:dry", "general:dry"}}, "A convention is chosen once."},
        {{{}, {}, Ids{"x:y", "general:dry", "z"}}, "Quorl has no convention x:y, z."},
        {{{}, {}, Ids{"x:y", "x:y"}}, "Quorl has no convention x:y, x:y."},
    };
    for (const auto &[profile, failure] : cases)
        EXPECT_EQ(failureOf([&] { profile.validate(); }), failure) << failure;
}

TEST_F(ProjectProfileFile, SavesOnlyTheFieldsThatDifferAndKeepsEveryOtherKey)
{
    write("{\n  \"headerColor\": \"#111\",\n  \"quorl\": {\n    \"colour\": \"#2563eb\",\n    \"tonightAt\": "
          "\"22:00\"\n  },\n  \"zeta\": 1\n}");
    const ProjectProfile loaded = ProjectProfile::load(project);
    ProjectProfile changed = loaded;
    changed.colour.reset();
    changed.name = "  Shop  ";
    changed.conventions = Ids{"general:kiss"};
    changed.save(project, loaded);
    EXPECT_EQ(read(), "{\n  \"headerColor\": \"#111\",\n  \"quorl\": {\n    \"tonightAt\": \"22:00\"\n  },\n  "
                      "\"zeta\": 1,\n  \"name\": \"Shop\",\n  \"conventions\": [\n    \"general:kiss\"\n  ]\n}");

    write("{\"quorl\": {\"colour\": \"#2563eb\"}, \"name\": \"Shop\"}\n");
    const ProjectProfile second = ProjectProfile::load(project);
    ProjectProfile uncoloured = second;
    uncoloured.colour.reset();
    uncoloured.save(project, second);
    EXPECT_EQ(read(), "{\n  \"name\": \"Shop\"\n}\n");

    const std::string before = *read();
    EXPECT_EQ(failureOf([&] {
                  ProjectProfile repeated = second;
                  repeated.conventions = Ids{"general:dry", "general:dry"};
                  repeated.save(project, second);
              }),
              "A convention is chosen once.");
    EXPECT_EQ(read(), before);
}

TEST(ProjectColour, WidensShortHexAndRefusesTheRest)
{
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
        {"#ABC", "#aabbcc"}, {"#2563EB", "#2563eb"}, {"2563eb", std::nullopt}, {"#abcd", std::nullopt},
        {"#ggg", std::nullopt}, {"#", std::nullopt}, {" #abc", std::nullopt},
    };
    for (const auto &[text, colour] : cases)
        EXPECT_EQ(projectColour(text), colour) << text;
}

TEST(WorkspaceConventionCatalogue, GroupsEveryConventionOnceAndLabelsByExactID)
{
    ASSERT_EQ(WorkspaceConventions::all().size(), 14u);
    std::vector<std::string> grouped;
    for (const ConventionGroup &group : ConventionGroup::all())
        grouped.insert(grouped.end(), group.items.begin(), group.items.end());
    std::vector<std::string> catalogue;
    for (const WorkspaceConvention &convention : WorkspaceConventions::all())
        catalogue.push_back(convention.id);
    EXPECT_EQ(grouped, catalogue);
    EXPECT_EQ(ConventionGroup::all().size(), 5u);
    EXPECT_EQ(ConventionGroup::all()[3].items, (Ids{"errors:fail-fast", "errors:no-silent-failures"}));
    EXPECT_EQ(WorkspaceConventions::label("general:dry"), "DRY");
    EXPECT_EQ(WorkspaceConventions::label("General:dry"), "General:dry");
    EXPECT_TRUE(ConventionPresets::ids(ConventionPreset::vibe).empty());
    EXPECT_EQ(ConventionPresets::ids(ConventionPreset::balanced).size(), 6u);
    EXPECT_EQ(ConventionPresets::ids(ConventionPreset::production).size(), 14u);
}

} // namespace
} // namespace quorl
