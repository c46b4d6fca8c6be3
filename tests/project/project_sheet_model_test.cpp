#include "project/project_sheet_model.h"
#include "project/workspace_conventions.h"

#include "settings_file_fixture.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using Page = ProjectSheetModel::Page;
using Ids = std::vector<std::string>;

class ProjectSheetModelTest : public testing::SettingsFileFixture {
protected:
    // The sheet's write of the page shown, done here where the sheet does
    // it off the main thread; whether it was written.
    static bool advance(ProjectSheetModel &model)
    {
        const std::optional<ProjectProfile> next = model.pageProfile();
        if (!next)
            return false;
        std::optional<std::string> failure = ProjectSheetModel::save(model.project(), *next, model.saved());
        const bool written = !failure;
        model.advanced(model.page(), *next, std::move(failure));
        return written;
    }

    // The settings page's write of everything at once, done here.
    static bool saveAll(ProjectSheetModel &model)
    {
        const ProjectProfile whole = model.wholeProfile();
        std::optional<std::string> failure = ProjectSheetModel::save(model.project(), whole, model.saved());
        const bool written = !failure;
        model.written(whole, std::move(failure));
        return written;
    }
};

std::set<std::string> allConventionIds()
{
    std::set<std::string> every;
    for (const WorkspaceConvention &convention : WorkspaceConventions::all())
        every.insert(convention.id);
    return every;
}

TEST(ConventionPresetMatching, FindsThePresetOfTheCatalogueIdsChosen)
{
    std::set<std::string> balancedAndMore = ConventionPresets::ids(ConventionPreset::balanced);
    balancedAndMore.insert("data:strict-schemas");
    std::set<std::string> production = allConventionIds();
    production.insert("team:own-rule");
    struct Case {
        const char *what;
        std::set<std::string> chosen;
        std::optional<ConventionPreset> preset;
    };
    const std::vector<Case> cases{
        {"nothing", {}, ConventionPreset::vibe},
        {"only ids outside the catalogue", {"team:own-rule", "x"}, ConventionPreset::vibe},
        {"the six default ids", ProjectSheetModel::defaultConventions(), ConventionPreset::balanced},
        {"all fourteen and one more", production, ConventionPreset::production},
        {"the six and one more", balancedAndMore, std::nullopt},
        {"one id", {"general:dry"}, std::nullopt},
    };
    for (const Case &testCase : cases)
        EXPECT_EQ(ConventionPresets::matching(testCase.chosen), testCase.preset) << testCase.what;
    for (ConventionPreset preset : ConventionPresets::allCases())
        EXPECT_EQ(ConventionPresets::fromRawValue(ConventionPresets::rawValue(preset)), preset);
    EXPECT_EQ(ConventionPresets::fromRawValue("Vibe"), std::nullopt);
}

TEST(ProjectSheetPages, HaveTheirOrderAndLabels)
{
    EXPECT_EQ(ProjectSheetModel::pageFromRawValue(0), Page::name);
    EXPECT_EQ(ProjectSheetModel::pageFromRawValue(2), Page::setup);
    EXPECT_EQ(ProjectSheetModel::pageFromRawValue(3), std::nullopt);
    EXPECT_EQ(ProjectSheetModel::pageFromRawValue(-1), std::nullopt);
    EXPECT_EQ(ProjectSheetModel::stepLabel(Page::setup), "Set up");
}

TEST_F(ProjectSheetModelTest, OpensFromTheProfileOrFromTheFolder)
{
    const std::string folder = project.filename().string();
    struct Case {
        std::optional<std::string> file;
        bool existing;
        std::string name;
        std::optional<std::string> colour;
        std::set<std::string> conventions;
        bool failed;
    };
    const std::vector<Case> cases{
        {std::nullopt, false, folder, std::nullopt, ProjectSheetModel::defaultConventions(), false},
        {R"({"name": "Shop", "quorl": {"colour": "#DC2626"}, "conventions": ["git:commit-as-you-go"]})", true, "Shop",
         "#dc2626", {"git:commit-as-you-go"}, false},
        {R"({"conventions": []})", false, folder, std::nullopt, {}, false},
        {R"({"name": 7})", false, folder, std::nullopt, ProjectSheetModel::defaultConventions(), true},
    };
    for (const Case &testCase : cases) {
        if (testCase.file)
            write(*testCase.file);
        else
            std::filesystem::remove(file);
        const ProjectSheetModel model(project, ProjectSheetModel::read(project));
        const std::string what = testCase.file.value_or("no file");
        EXPECT_EQ(model.page(), Page::name) << what;
        EXPECT_EQ(model.existing(), testCase.existing) << what;
        EXPECT_EQ(model.name(), testCase.name) << what;
        EXPECT_EQ(model.colour(), testCase.colour) << what;
        EXPECT_EQ(model.conventions(), testCase.conventions) << what;
        EXPECT_EQ(model.expanded(), std::set<std::string>{"general"}) << what;
        EXPECT_EQ(model.error().has_value(), testCase.failed) << what;
        if (testCase.failed) {
            EXPECT_EQ(model.saved(), ProjectProfile());
        }
    }
}

TEST_F(ProjectSheetModelTest, ContinuingWritesEachPagesPartOnly)
{
    write("{\n  \"name\": \"Shop\",\n  \"worktreeDirectory\": \"../trees\"\n}\n");
    ProjectSheetModel model(project, ProjectSheetModel::read(project));
    ASSERT_TRUE(model.existing());
    model.setName("  Shop floor \n");
    model.setColour("#2563EB");
    // Changed meanwhile, but not the Name page's to write.
    model.toggle("general:dry");
    ASSERT_TRUE(advance(model));
    EXPECT_EQ(model.page(), Page::conventions);
    EXPECT_EQ(model.name(), "  Shop floor \n");
    const std::string text = read().value_or("");
    EXPECT_NE(text.find("\"#2563eb\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"worktreeDirectory\": \"../trees\""), std::string::npos) << text;
    EXPECT_EQ(text.find("conventions"), std::string::npos) << text;
    EXPECT_EQ(ProjectProfile::load(project).name, "Shop floor");
    EXPECT_EQ(model.saved(), (ProjectProfile{"Shop floor", "#2563EB", std::nullopt}));

    // The Conventions page writes the conventions, in catalogue order.
    model.setConventions({"errors:fail-fast", "general:dry"});
    model.setName("Ignored here");
    ASSERT_TRUE(advance(model));
    EXPECT_EQ(model.page(), Page::setup);
    const ProjectProfile written = ProjectProfile::load(project);
    EXPECT_EQ(written.name, "Shop floor");
    EXPECT_EQ(written.conventions, (Ids{"general:dry", "errors:fail-fast"}));
    EXPECT_FALSE(advance(model));
    EXPECT_EQ(model.page(), Page::setup);

    model.back();
    EXPECT_EQ(model.page(), Page::conventions);
    model.back();
    model.back();
    EXPECT_EQ(model.page(), Page::name);
}

TEST_F(ProjectSheetModelTest, ABlankNameIsWrittenAsTheFolderAndAFailureStaysOnThePage)
{
    ProjectSheetModel model(project, ProjectSheetModel::read(project));
    EXPECT_FALSE(model.existing());
    model.setName(" \n\t ");
    EXPECT_EQ(model.shownName(), project.filename().string());
    ASSERT_TRUE(advance(model));
    EXPECT_EQ(ProjectProfile::load(project).name, project.filename().string());
    EXPECT_FALSE(model.existing());

    model.back();
    model.setColour("tomato");
    const ProjectProfile before = model.saved();
    EXPECT_FALSE(advance(model));
    EXPECT_EQ(model.page(), Page::name);
    EXPECT_EQ(model.error(), "A project colour is a hex colour like #2563eb, not \u2018tomato\u2019.");
    EXPECT_EQ(model.saved(), before);
    model.setColour(std::nullopt);
    EXPECT_TRUE(advance(model));
    EXPECT_EQ(model.error(), std::nullopt);
}

TEST_F(ProjectSheetModelTest, SavingAllWritesEverythingAndKeepsThePage)
{
    write(R"({"name": "Shop"})");
    ProjectSheetModel model(project, ProjectSheetModel::read(project));
    model.setName("Atlas");
    model.setColour("#0d9488");
    model.setConventions(allConventionIds());
    ASSERT_TRUE(saveAll(model));
    EXPECT_EQ(model.page(), Page::name);
    const ProjectProfile written = ProjectProfile::load(project);
    EXPECT_EQ(written.name, "Atlas");
    EXPECT_EQ(written.colour, "#0d9488");
    ASSERT_TRUE(written.conventions);
    EXPECT_EQ(written.conventions->size(), 14u);
    EXPECT_EQ(written.conventions->front(), WorkspaceConventions::all().front().id);
}

TEST_F(ProjectSheetModelTest, CountsAndTogglesPerGroup)
{
    ProjectSheetModel model(project, ProjectSheetModel::read(project));
    model.setConventions({});
    const auto group = [](const char *id) {
        for (const ConventionGroup &each : ConventionGroup::all())
            if (each.id == id)
                return each;
        return ConventionGroup();
    };
    EXPECT_EQ(model.count(group("general")), "0/" + std::to_string(group("general").items.size()));
    model.toggle("git:commit-as-you-go");
    EXPECT_EQ(model.count(group("git")), "1/1");
    model.toggle("git:commit-as-you-go");
    EXPECT_EQ(model.count(group("git")), "0/1");
    model.toggleExpanded("general");
    model.toggleExpanded("git");
    EXPECT_EQ(model.expanded(), std::set<std::string>{"git"});
}

} // namespace
} // namespace quorl
