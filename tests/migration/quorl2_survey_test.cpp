#include "core/quorl_error.h"
#include "migration/quorl2_import_ledger.h"
#include "migration/quorl2_migration.h"
#include "support/git_setup.h"

#include <QTemporaryDir>

#include <functional>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace quorl::Quorl2Migration {
namespace {

namespace fs = std::filesystem;
using testing::writeTestFile;

class Quorl2Survey : public ::testing::Test {
protected:
    Quorl2Survey() : project(fs::path(home.path().toStdString()) / "shop") { fs::create_directories(project); }

    void write(const std::string &relative, const std::string &text) { writeTestFile(project / relative, text); }

    Survey surveyed()
    {
        std::optional<Survey> found = survey(project);
        EXPECT_TRUE(found);
        return found.value_or(Survey{});
    }

    std::string failure()
    {
        try {
            survey(project);
        } catch (...) {
            return errorDescription(std::current_exception());
        }
        return {};
    }

    QTemporaryDir home;
    fs::path project;
};

TEST_F(Quorl2Survey, AProjectWithoutTheOlderLayoutHasNoSurveyButAStateFolderAloneIsOne)
{
    EXPECT_EQ(survey(project), std::nullopt);
    fs::create_directories(project / ".quorl" / "state");
    const Survey found = surveyed();
    EXPECT_EQ(found.folder, "stories");
    EXPECT_TRUE(found.stories.empty() && found.epics.empty() && found.attachments.empty());
}

TEST_F(Quorl2Survey, TheStoriesFolderComesFromTheSettingsAndMustLieInsideTheProject)
{
    const std::vector<std::pair<std::string, std::string>> read{
        {R"({"storiesDirectory": " /work/stories/"})", "work/stories"},
        {R"({"storiesDirectory": "///"})", "stories"},
        {R"({"storiesDirectory": ""})", "stories"},
        {R"({"storiesDirectory": 7})", "stories"},
        {R"({"name": "Shop"})", "stories"},
    };
    for (const auto &[settings, folder] : read) {
        write(".quorl/project.json", settings);
        EXPECT_EQ(storiesDirectory(project), folder) << settings;
    }

    // Outside stories a run would delete are never read.
    write("../other/stories/pay.md", "# Pay\n");
    fs::create_directory_symlink(project.parent_path() / "other", project / "elsewhere");
    const std::vector<std::pair<std::string, std::string>> refused{
        {"../other/stories", "\u2018../other/stories\u2019"},
        {".", "\u2018.\u2019"},
        {"elsewhere/stories", "\u2018elsewhere/stories\u2019"},
    };
    for (const auto &[value, named] : refused) {
        write(".quorl/project.json", R"({"storiesDirectory": ")" + value + R"("})");
        EXPECT_EQ(failure(), "The stories folder " + named + " is not a folder inside the project; Quorl reads "
                                                              "nothing from it.")
            << value;
    }
    write(".quorl/project.json", "{");
    EXPECT_NE(failure(), "");
    EXPECT_TRUE(fs::exists(project.parent_path() / "other" / "stories" / "pay.md"));
}

TEST_F(Quorl2Survey, ReadsStoriesAndEpicsWithTheirStateByTheOlderRules)
{
    write("stories/10-x.md", "---\nname: Basket\npriority: 5\ncommencedAt: 2024-01-02\n---\n# Old\n\nPick things.");
    write("stories/2-y.md", "---\npriority: -2\nmergedAt: ~\n---\n\n# Pay  \nPay for things.");
    write("stories/3-z.md", "---\npriority: many\n# Receipt\nNo closing line.");
    write("stories/4-w.md", "Just words.");
    write(".quorl/state/stories/4-w.json", R"({"accepted": null})");
    write("stories/5-v.md", "---\npriority: 0\n---\nStarted, outside any running epic.");
    write(".quorl/state/stories/5-v.json", R"({"commencedAt": "2024-01-01"})");
    write("stories/notes.txt", "not a story");
    write("stories/epics/checkout.md",
          "---\nname: Checkout\nphases:\n  - stories: [10-x, 7, 2-y]\n  - stories: [5-v]\n---\n\n# Checkout\nAll of it.\n");
    write(".quorl/state/epics/checkout.json", R"({"startedAt": "2024-01-01"})");
    write("stories/epics/old.md", "---\nphases: [{stories: [4-w]}, nope]\n---\nOld.");
    write(".quorl/state/epics/old.json", R"({"completedAt": 1, "startedAt": 1})");

    const Survey found = surveyed();
    ASSERT_EQ(found.stories.size(), 5u);
    const Story &basket = found.stories[0];
    EXPECT_EQ(basket.slug, "10-x");
    EXPECT_EQ(basket.title, "Basket");
    EXPECT_EQ(basket.priority, ItemPriority::high);
    EXPECT_TRUE(basket.started);
    EXPECT_FALSE(basket.done);
    EXPECT_EQ(basket.body, "# Old\n\nPick things.");
    EXPECT_EQ(basket.state, std::nullopt);
    const Story &pay = found.stories[1];
    EXPECT_EQ(pay.title, "Pay");
    EXPECT_EQ(pay.priority, ItemPriority::low);
    EXPECT_TRUE(pay.done);
    EXPECT_EQ(pay.body, "Pay for things.");
    const Story &receipt = found.stories[2];
    EXPECT_EQ(receipt.title, "Receipt");
    EXPECT_EQ(receipt.priority, ItemPriority::normal);
    EXPECT_EQ(found.stories[3].title, "4-w");
    EXPECT_TRUE(found.stories[3].done);
    EXPECT_EQ(found.stories[3].state, project / ".quorl/state/stories/4-w.json");
    EXPECT_EQ(found.stories[4].priority, ItemPriority::normal);

    ASSERT_EQ(found.epics.size(), 2u);
    const Epic &checkout = found.epics[0];
    EXPECT_EQ(checkout.title, "Checkout");
    EXPECT_EQ(checkout.body, "# Checkout\nAll of it.");
    EXPECT_EQ(checkout.stories, (std::vector<std::string>{"10-x", "2-y", "5-v"}));
    EXPECT_TRUE(checkout.running);
    const Epic &old = found.epics[1];
    EXPECT_TRUE(old.done);
    EXPECT_FALSE(old.running);
    EXPECT_TRUE(old.stories.empty());

    std::vector<std::string> open;
    for (const Story &story : found.open())
        open.push_back(story.slug);
    EXPECT_EQ(open, (std::vector<std::string>{"10-x", "3-z", "5-v"}));
    EXPECT_EQ(found.openEpics().size(), 1u);
    // The started story the running epic lists is the epic's business.
    EXPECT_TRUE(found.started().empty());
    fs::remove(project / ".quorl/state/epics/checkout.json");
    const Survey again = surveyed();
    ASSERT_EQ(again.started().size(), 2u);
    EXPECT_EQ(again.started()[0].slug, "10-x");
    EXPECT_EQ(again.started()[1].slug, "5-v");
}

TEST_F(Quorl2Survey, AnUnreadableFileIsOneProblemAndTheOthersAreStillRead)
{
    write("stories/a.md", std::string("# A\n\xff\xfe"));
    write("stories/b.md", "---\n- one\n- two\n---\nB");
    write("stories/c.md", "---\nname: [unclosed\n---\nC");
    write("stories/d.md", "# D");
    write(".quorl/state/stories/d.json", "[1]");
    write("stories/e.md", "# E");
    // Its name would be the item's title and the import ledger's key, and
    // neither takes bytes that are not text.
    write("stories/caf\xe9.md", "# Caf\xc3\xa9");
    write("stories/epics/f.md", "# F");
    write(".quorl/state/epics/f.json", "{");
    const Survey found = surveyed();
    ASSERT_EQ(found.stories.size(), 1u);
    EXPECT_EQ(found.stories[0].slug, "e");
    ASSERT_EQ(found.unreadable.size(), 6u);
    EXPECT_EQ(found.unreadable[0],
              (Problem{"stories/a.md", (project / "stories/a.md").string() + " is not UTF-8 text; Quorl will not "
                                                                             "rewrite it."}));
    EXPECT_EQ(found.unreadable[1], (Problem{"stories/b.md", "its frontmatter is not a mapping"}));
    EXPECT_EQ(found.unreadable[2].file, "stories/c.md");
    EXPECT_TRUE(found.unreadable[2].reason.starts_with("its frontmatter is not valid YAML: "))
        << found.unreadable[2].reason;
    EXPECT_EQ(found.unreadable[3],
              (Problem{"stories/caf\xe9.md", "its file name is not UTF-8 text; rename it to migrate it."}));
    EXPECT_EQ(found.unreadable[4], (Problem{"stories/d.md", "d.json is not a JSON object"}));
    EXPECT_EQ(found.unreadable[5].file, "stories/epics/f.md");

    fs::remove_all(project / "stories" / "epics");
    write("stories/epics", "a file where a folder belongs");
    EXPECT_NE(failure(), "");
}

// A story of a few megabytes may list a hundred thousand attachments beside
// a long text; looking each one up in the whole text kept the survey busy
// for most of an hour.
TEST_F(Quorl2Survey, AStoryListingAHundredThousandAttachmentsBesideALongTextIsReadAtOnce)
{
    constexpr int listed = 100'000;
    std::string text = "---\nattachments:\n";
    for (int index = 0; index < listed; ++index)
        text += "- n" + std::to_string(index) + ".png\n";
    text += "---\n# Long\n\nSee ![](attachments/n7.png).\n" + std::string(2 * 1024 * 1024, 'a');
    write("stories/long.md", text);
    const Survey found = surveyed();
    ASSERT_EQ(found.stories.size(), 1u);
    const std::string &body = found.stories[0].body;
    EXPECT_NE(body.find("\n- Attachment: ![n0.png](attachments/n0.png)\n"), std::string::npos);
    EXPECT_EQ(body.find("- Attachment: ![n7.png]"), std::string::npos);
    EXPECT_TRUE(body.ends_with("\n- Attachment: ![n99999.png](attachments/n99999.png)"));
}

// The problem stands under the story's or epic's file, so its reason names
// the state file whose text is at fault.
TEST_F(Quorl2Survey, AStateFileThatIsNotJSONIsNamedInTheProblem)
{
    const std::pair<const char *, std::string> states[] = {
        {"cut short", R"({"accepted": )"},
        {"empty", ""},
        {"not UTF-8", "{\"accepted\": \"\xff\"}"},
        {"nested too deep", std::string(100'000, '[')},
    };
    for (const auto &[name, text] : states) {
        SCOPED_TRACE(name);
        fs::remove_all(project);
        write("stories/s.md", "# S");
        write(".quorl/state/stories/s.json", text);
        write("stories/epics/e.md", "# E");
        write(".quorl/state/epics/e.json", text);
        const Survey found = surveyed();
        EXPECT_TRUE(found.stories.empty() && found.epics.empty());
        ASSERT_EQ(found.unreadable.size(), 2u);
        EXPECT_EQ(found.unreadable[0].file, "stories/s.md");
        EXPECT_TRUE(found.unreadable[0].reason.starts_with("s.json is not valid JSON: ")) << found.unreadable[0].reason;
        EXPECT_EQ(found.unreadable[1].file, "stories/epics/e.md");
        EXPECT_TRUE(found.unreadable[1].reason.starts_with("e.json is not valid JSON: ")) << found.unreadable[1].reason;
    }
}

// A repository is outside input: a story may be committed as a link to a
// secret of the person's or be far too large to be a story.
TEST_F(Quorl2Survey, AStoryOrStateFileLinkedOutsideTheProjectOrTooLargeIsRefusedAndStays)
{
    const fs::path secrets = fs::path(home.path().toStdString()) / "credentials";
    writeTestFile(secrets, "aws_secret_access_key = hidden");
    struct Case {
        std::string name;
        std::function<void()> make;
        std::string file;
        std::string reason;
    };
    const Case cases[] = {
        {"a story linked outside", [&] { fs::create_symlink(secrets, project / "stories/x.md"); }, "stories/x.md",
         (project / "stories/x.md").string() + " leads outside the project, so it was not read."},
        {"an epic linked outside", [&] { fs::create_symlink(secrets, project / "stories/epics/x.md"); },
         "stories/epics/x.md", (project / "stories/epics/x.md").string() + " leads outside the project, so it was not read."},
        {"a state file linked outside",
         [&] {
             write("stories/x.md", "# X");
             fs::create_directories(project / ".quorl/state/stories");
             fs::create_symlink(secrets, project / ".quorl/state/stories/x.json");
         },
         "stories/x.md", (project / ".quorl/state/stories/x.json").string() + " leads outside the project, so it was not read."},
        {"a story over 4 MiB", [&] { write("stories/x.md", "# X\n" + std::string(4 * 1024 * 1024, 'a')); }, "stories/x.md",
         (project / "stories/x.md").string() + " is larger than 4194304 bytes, so it was not read."},
    };
    for (const Case &example : cases) {
        fs::remove_all(project);
        fs::create_directories(project / "stories/epics");
        write("stories/kept.md", "# Kept");
        example.make();
        const Survey found = surveyed();
        ASSERT_EQ(found.stories.size() + found.epics.size(), 1u) << example.name;
        EXPECT_EQ(found.stories[0].slug, "kept") << example.name;
        EXPECT_EQ(found.unreadable, (std::vector<Problem>{{example.file, example.reason}})) << example.name;
        EXPECT_TRUE(fs::exists(fs::symlink_status(project / example.file))) << example.name;
    }
}

TEST_F(Quorl2Survey, ADeviceOrAPipeNamedLikeAStoryIsRefusedWithoutWaitingOnIt)
{
    fs::create_directories(project / "stories");
    fs::create_symlink("/dev/zero", project / "stories/zero.md");
    ASSERT_EQ(::mkfifo((project / "stories/pipe.md").c_str(), 0600), 0);
    const Survey found = surveyed();
    EXPECT_TRUE(found.stories.empty());
    EXPECT_EQ(found.unreadable,
              (std::vector<Problem>{
                  {"stories/pipe.md", (project / "stories/pipe.md").string() + " is not a regular file, so it was not read."},
                  {"stories/zero.md", (project / "stories/zero.md").string() + " leads outside the project, so it was not read."},
              }));
}

// A damaged ledger of imported files failed the survey with a sentence that
// named no file to mend, and one of the wrong shape read as empty, so the
// next run wrote the items it lists a second time.
TEST_F(Quorl2Survey, ADamagedImportLedgerFailsTheSurveyNamingTheLedger)
{
    write("stories/pay.md", "# Pay\n");
    const fs::path record = fs::path(home.path().toStdString()) / "record";
    const fs::path ledger = ImportLedger::file(record);
    const struct {
        const char *name;
        std::string text;
    } cases[] = {
        {"cut short", R"({"imported": [{"file": "stories/pay.md")"},
        {"a list", R"([{"file": "stories/pay.md", "sha256": "ab"}])"},
        {"no list of files", R"({"imported": {"file": "stories/pay.md"}})"},
        {"an entry that is no object", R"({"imported": ["stories/pay.md"]})"},
        {"an item that is no id", R"({"imported": [{"file": "stories/pay.md", "sha256": "ab", "item": "x"}]})"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeTestFile(ledger, c.text);
        std::string failure;
        try {
            survey(project, record);
        } catch (...) {
            failure = errorDescription(std::current_exception());
        }
        EXPECT_TRUE(failure.starts_with(ledger.string()
                                        + " is damaged, so the migration cannot tell which files it imported "
                                          "already; mend it and check again. Cause: "))
            << failure;
    }
}

// A stories or epics folder that was a file or a link loop failed the
// survey with the library's "filesystem error: directory iterator cannot
// open directory: ..." and its bracketed path, which the window showed as
// its only sentence.
TEST_F(Quorl2Survey, AStoriesFolderThatCannotBeListedIsSaidInWords)
{
    const struct {
        const char *name;
        std::function<void()> make;
        std::string failure;
    } cases[] = {
        {"the stories folder is a file", [this] { write("stories", "x"); },
            "The stories folder \u2018stories\u2019 could not be read: Not a directory."},
        {"the epics folder is a file",
            [this] {
                write("stories/a.md", "# A");
                write("stories/epics", "x");
            },
            "The epics folder \u2018stories/epics\u2019 could not be read: Not a directory."},
        {"the stories folder links to itself", [this] { fs::create_directory_symlink("stories", project / "stories"); },
            "The stories folder \u2018stories\u2019 could not be read: Too many levels of symbolic links."},
        {"the epics folder links to itself",
            [this] {
                write("stories/a.md", "# A");
                fs::create_directory_symlink("epics", project / "stories/epics");
            },
            "The epics folder \u2018stories/epics\u2019 could not be read: Too many levels of symbolic links."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(project);
        fs::create_directories(project);
        c.make();
        EXPECT_EQ(failure(), c.failure);
    }
}

TEST_F(Quorl2Survey, AttachmentsAreTheVisibleRegularFilesInPlainOrder)
{
    write("stories/attachments/.DS_Store", "");
    write("stories/attachments/.hidden.png", "x");
    write("stories/attachments/sub/c.png", "x");
    write("stories/attachments/b.png", "x");
    write("stories/attachments/a.png", "x");
    write("outside.png", "x");
    fs::create_symlink(project / "outside.png", project / "stories/attachments/link.png");
    const Survey found = surveyed();
    EXPECT_EQ(found.attachments, (std::vector<fs::path>{project / "stories/attachments/a.png",
                                                        project / "stories/attachments/b.png"}));
}

TEST_F(Quorl2Survey, UncommittedListsWhatGitPrintsInsideTheStoriesFolder)
{
    EXPECT_TRUE(uncommitted(project, "stories").empty());
    testing::setUpGit(project, {QStringLiteral("init"), QStringLiteral("-q")});
    write("stories/old.md", "# Old");
    write("stories/kept.md", "# Kept");
    write("README.md", "outside the folder");
    testing::setUpGit(project, {QStringLiteral("add"), QStringLiteral(".")});
    testing::setUpGit(project, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("x")});
    testing::setUpGit(project, {QStringLiteral("mv"), QStringLiteral("stories/old.md"), QStringLiteral("stories/new.md")});
    write("stories/with \"quote\".md", "# Q");
    write("README.md", "changed outside");
    EXPECT_EQ(uncommitted(project, "stories"),
              (std::vector<std::string>{"stories/old.md -> stories/new.md", R"("stories/with \"quote\".md")"}));
}

TEST_F(Quorl2Survey, TheFileHelpersKeepToTheFolderTheyAreGiven)
{
    EXPECT_EQ(Quorl2Migration::relative(project / "stories" / "a.md", project), "stories/a.md");
    EXPECT_EQ(Quorl2Migration::relative(project / "stories" / "a.md", project / ""), "stories/a.md");
    EXPECT_EQ(Quorl2Migration::relative("/elsewhere/a.md", project), "/elsewhere/a.md");

    write("stories/attachments/sub/.hidden", "x");
    write("stories/left.md", "x");
    write("stories/.DS_Store", "");
    EXPECT_EQ(leftovers(project / "stories", project),
              (std::vector<std::string>{"stories/attachments/sub/.hidden", "stories/left.md"}));
    EXPECT_TRUE(leftovers(project / "missing", project).empty());

    write("only/.DS_Store", "");
    write("more/.DS_Store", "");
    write("more/x", "");
    fs::create_directories(project / "empty");
    for (const char *folder : {"only", "more", "empty", "missing"})
        removeIfEmpty(project / folder);
    EXPECT_FALSE(fs::exists(project / "only"));
    EXPECT_FALSE(fs::exists(project / "empty"));
    EXPECT_TRUE(fs::exists(project / "more" / ".DS_Store"));
}

} // namespace
} // namespace quorl::Quorl2Migration
