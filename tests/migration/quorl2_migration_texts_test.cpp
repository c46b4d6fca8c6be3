#include "migration/quorl2_migration_texts.h"

#include <gtest/gtest.h>

namespace quorl::Quorl2Migration {
namespace {

using Tone = ShownRow::Tone;

Story storyNamed(const std::string &slug, bool done, bool started = false)
{
    Story story;
    story.slug = slug;
    story.title = slug;
    story.done = done;
    story.started = started;
    return story;
}

Epic epicNamed(const std::string &title, bool done, bool running = false, std::vector<std::string> stories = {})
{
    Epic epic;
    epic.slug = title;
    epic.title = title;
    epic.done = done;
    epic.running = running;
    epic.stories = std::move(stories);
    return epic;
}

Survey surveyOf(std::vector<Story> stories, std::vector<Epic> epics)
{
    Survey survey;
    survey.project = "/home/ann/shop";
    survey.folder = "stories";
    survey.stories = std::move(stories);
    survey.epics = std::move(epics);
    return survey;
}

TEST(Quorl2MigrationTexts, TheSurveySaysWhatMovesWhatGoesAndWhatToSettleFirst)
{
    Survey survey = surveyOf({storyNamed("a", false), storyNamed("b", false), storyNamed("c", true)},
                             {epicNamed("Checkout", false)});
    std::vector<ShownGroup> groups = surveyGroups(survey);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].title, "A Quorl 2 project");
    EXPECT_EQ(groups[0].explainer, "Its stories and epics are files in stories/. Quorl 3 keeps them in the project's "
                                   "record: what is open moves to Planning as items, and the files are removed.");
    EXPECT_EQ(groups[0].rows, (std::vector<ShownRow>{{"Open → Planning", "2 stories · 1 epics"},
                                                     {"Done → removed", "1 stories · 0 epics"}}));
    EXPECT_EQ(migrateTitle(survey), "Migrate 3");

    // A started story alone is a remark that keeps the counting title.
    survey.stories[0].started = true;
    groups = surveyGroups(survey);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[1].rows, (std::vector<ShownRow>{
                                  {"Started", "1 stories · come in as items; their branches stay", Tone::warning}}));
    EXPECT_EQ(migrateTitle(survey), "Migrate 3");

    survey.uncommitted = {"stories/a.md"};
    survey.epics.push_back(epicNamed("Search", false, true, {"a"}));
    survey.attachments = {"/home/ann/shop/stories/attachments/a.png"};
    survey.unreadable = {{"stories/d.md", "its frontmatter is not a mapping"}};
    groups = surveyGroups(survey);
    EXPECT_EQ(groups[0].rows.back(), (ShownRow{"Attachments", "1 · copied beside the record"}));
    EXPECT_EQ(groups[1].title, "Before you start");
    EXPECT_EQ(groups[1].explainer, "Each is a recommendation; the migration still runs.");
    EXPECT_EQ(groups[1].rows,
              (std::vector<ShownRow>{
                  {"Running epic", "Search · finish it in Quorl 2 first", Tone::warning},
                  {"Uncommitted", "1 files in stories/ · commit them first; the migration removes them", Tone::warning},
                  {"Unreadable", "stories/d.md · its frontmatter is not a mapping · stays in place", Tone::problem}}))
        << "the started story sits in the running epic";
    EXPECT_EQ(migrateTitle(survey), "Migrate anyway");

    // What an earlier run wrote is neither counted again nor offered.
    Survey again = surveyOf({storyNamed("a", false), storyNamed("b", false)}, {});
    again.stories[0].imported = true;
    groups = surveyGroups(again);
    EXPECT_EQ(groups[0].rows[0], (ShownRow{"Open → Planning", "1 stories · 0 epics"}));
    EXPECT_EQ(groups[0].rows[1], (ShownRow{"Already imported", "1 stories · 0 epics · their files are removed"}));
    EXPECT_EQ(migrateTitle(again), "Migrate 1");
}

TEST(Quorl2MigrationTexts, TheReportSaysWhatWasDoneAndWhatFailed)
{
    Report report;
    report.imported = {"A", "B"};
    report.removed = {"stories/a.md"};
    EXPECT_EQ(reportGroup(report),
              (ShownGroup{"Migrated",
                          "The removed files are deletions in git: commit them.",
                          {{"Imported", "2 items in Planning"}, {"Removed", "1 files"}}}));
    report.stateRemoved = true;
    report.attachments = 3;
    report.failed = {{"stories/b.md", "not removed: Permission denied"}};
    report.left = {"stories/notes.txt"};
    EXPECT_EQ(reportGroup(report),
              (ShownGroup{"Migrated with problems",
                          "What failed is still in place; fix it and check again.",
                          {{"Imported", "2 items in Planning"},
                           {"Removed", "1 files · .quorl/state"},
                           {"Attachments", "3 copied"},
                           {"Failed", "stories/b.md · not removed: Permission denied", Tone::problem},
                           {"Left in place", "stories/notes.txt"}}}));
}

TEST(Quorl2MigrationTexts, TheProjectLineNamesTheProjectAndItsFolder)
{
    EXPECT_EQ(projectLine(std::nullopt, std::nullopt, "/home/ann"), "No project is open");
    EXPECT_EQ(projectLine("/home/ann/shop/", std::string("Shop"), "/home/ann"), "Shop · ~/shop");
    EXPECT_EQ(projectLine("/srv/shop", std::nullopt, "/home/ann"), "shop · /srv/shop");
    EXPECT_EQ(projectLine("/srv/shop", std::string(), "/home/ann"), "shop · /srv/shop");
}

} // namespace
} // namespace quorl::Quorl2Migration
