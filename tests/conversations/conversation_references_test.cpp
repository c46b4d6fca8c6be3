#include "conversations/conversation_references.h"
#include "conversations/lifecycle_record_fixture.h"
#include "support/failure_of.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using ReferenceKind = ConversationReference::Kind;
using testing::failureOf;

class ReferencesTest : public testing::LifecycleRecordTest {
protected:
    QTemporaryDir temporary;
    fs::path project = fs::path(temporary.path().toStdString()) / "shop";

    void SetUp() override
    {
        testing::LifecycleRecordTest::SetUp();
        fs::create_directories(project);
    }

    void write(const std::string &relative, const std::string &text)
    {
        const fs::path file = project / relative;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }

    void settings(const std::string &json) { write(".quorl/project.json", json); }

    std::vector<std::string> paths()
    {
        std::vector<std::string> result;
        for (const ConversationReference &reference : ConversationReferences::read(project))
            result.push_back(reference.path);
        return result;
    }
};

TEST_F(ReferencesTest, FolderSettingsAndTheirFallbacks)
{
    write(".quorl/patterns/p.md", "");
    write("docs/d.md", "");
    write("principles/q.md", "");
    write("notes/n.md", "");
    write("guides/g.md", "");
    struct Case {
        std::string settings;
        std::vector<std::string> paths;
    };
    const std::vector<Case> cases{
        {"", {".quorl/patterns/p.md", "docs/d.md"}},
        {R"({"patternsDirectory": ""})", {".quorl/patterns/p.md", "docs/d.md"}},
        {R"({"patternsDirectory": "guides", "docsDirectory": "notes"})", {"guides/g.md", "notes/n.md"}},
        {R"({"principlesDirectory": "principles", "docsDirectory": "notes"})",
         {".quorl/patterns/p.md", "principles/q.md"}},
        {R"({"principlesDirectory": "", "docsDirectory": "notes"})", {".quorl/patterns/p.md", "docs/d.md"}},
        {R"({"principlesDirectory": null, "patternsDirectory": "missing", "other": 4})", {"docs/d.md"}},
        {R"({"patternsDirectory": "guides/../guides/", "principlesDirectory": "./notes"})",
         {"guides/g.md", "notes/n.md"}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.settings);
        fs::remove(project / ".quorl/project.json");
        if (!test.settings.empty())
            settings(test.settings);
        EXPECT_EQ(paths(), test.paths);
    }
}

TEST_F(ReferencesTest, TheProjectRootItselfCanBeScanned)
{
    write("README.md", "# Read me");
    write("docs/d.md", "");
    settings(R"({"principlesDirectory": "."})");
    const auto references = ConversationReferences::read(project);
    ASSERT_EQ(references.size(), 2u);
    EXPECT_EQ(references[0].path, "docs/d.md");
    EXPECT_EQ(references[0].referenceID, "docs/d");
    EXPECT_EQ(references[1].path, "README.md");
    EXPECT_EQ(references[1].referenceID, "README");
}

TEST_F(ReferencesTest, SettingsThatLeadOutsideTheProjectAreRefused)
{
    const fs::path elsewhere = project.parent_path() / "elsewhere";
    fs::create_directories(elsewhere);
    fs::create_directories(project / "docs");
    fs::create_symlink(elsewhere, project / "linked");
    struct Case {
        std::string settings;
        std::string failure;
    };
    const std::vector<Case> cases{
        {R"({"patternsDirectory": "/etc"})", "Pattern directory must be a relative project path."},
        {R"({"principlesDirectory": "../elsewhere"})",
         "Principle directory is outside this project; native references cannot scan it."},
        {R"({"patternsDirectory": "docs/../../shop-other"})",
         "Pattern directory is outside this project; native references cannot scan it."},
        {R"({"principlesDirectory": "linked"})",
         "Principle directory points outside this project; native references cannot scan it."},
        {R"({"patternsDirectory": 3})", "The project settings’ patternsDirectory must be text."},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.settings);
        settings(test.settings);
        EXPECT_EQ(failureOf([&] { ConversationReferences::read(project); }), test.failure);
    }

    fs::remove(project / ".quorl/project.json");
    std::ofstream(elsewhere / "project.json") << "{}";
    fs::create_symlink(elsewhere / "project.json", project / ".quorl/project.json");
    EXPECT_EQ(failureOf([&] { ConversationReferences::read(project); }),
              "Project settings point outside this project.");
}

TEST_F(ReferencesTest, SettingsFileUpToOneMebibyte)
{
    const std::string object = R"({"patternsDirectory": "guides"})";
    write("guides/g.md", "");
    settings(object + std::string(1'048'576 - object.size(), ' '));
    EXPECT_EQ(paths(), std::vector<std::string>{"guides/g.md"});
    settings(object + std::string(1'048'577 - object.size(), ' '));
    EXPECT_EQ(failureOf([&] { ConversationReferences::read(project); }), "Project settings exceed 1 MB.");
}

TEST_F(ReferencesTest, OnlyVisibleMarkdownFilesThatAreNotLinks)
{
    write(".quorl/patterns/upper.MD", "");
    write(".quorl/patterns/long.markdown", "");
    write(".quorl/patterns/notes.txt", "");
    write(".quorl/patterns/.hidden.md", "");
    write(".quorl/patterns/.drafts/inside.md", "");
    write(".quorl/patterns/sub/x.md", "");
    fs::create_symlink(project / ".quorl/patterns/long.markdown", project / ".quorl/patterns/link.md");
    const auto references = ConversationReferences::read(project);
    std::vector<std::string> labels;
    for (const ConversationReference &reference : references)
        labels.push_back(reference.label());
    EXPECT_EQ(labels, (std::vector<std::string>{"@patterns/long", "@patterns/upper", "@patterns/sub/x"}));
}

TEST_F(ReferencesTest, NamesFromFrontMatterHeadingOrFileName)
{
    struct Case {
        std::string text;
        std::string name;
    };
    const std::vector<Case> cases{
        {"---\nkind: x\nname:  \"Async loading\" \n---\n# Heading", "Async loading"},
        {"---\nname: 'Quoted'\n---", "Quoted"},
        {"---\nkind: x\n---\n# From heading", "From heading"},
        {"---\nname: Never closed\n# Open heading", "Open heading"},
        {"---\n---\nname: x\n# After empty", "After empty"},
        {"\r\n# Carriage  ", "Carriage  "},
        {"no heading at all\n#not a heading", "file-name"},
        {"---\nname:\n---", "file-name"},
    };
    for (const Case &test : cases)
        EXPECT_EQ(ConversationReferences::name(test.text, "docs/file-name.md"), test.name) << test.text;
}

TEST_F(ReferencesTest, StoriesFollowPatternsAndPrecedePrinciplesEachInNameOrder)
{
    write(".quorl/patterns/b.md", "# Item 10");
    write(".quorl/patterns/a.md", "# item 2");
    write("docs/macos/presentation.md", "# Native presentation");
    write("docs/with space.md", "# Spaced");
    const Item story = addStory("Add a Sign-in Screen!");
    addItem("Not a story");

    const auto references = testing::runTask(ConversationReferences::read(project, store));
    std::vector<std::pair<ReferenceKind, std::string>> seen;
    for (const ConversationReference &reference : references)
        seen.emplace_back(reference.kind, reference.name);
    EXPECT_EQ(seen, (std::vector<std::pair<ReferenceKind, std::string>>{{ReferenceKind::pattern, "item 2"},
                                                                        {ReferenceKind::pattern, "Item 10"},
                                                                        {ReferenceKind::story, "Add a Sign-in Screen!"},
                                                                        {ReferenceKind::principle, "Native presentation"},
                                                                        {ReferenceKind::principle, "Spaced"}}));
    const std::string id = story.id.toString(QUuid::WithoutBraces).toLower().toStdString();
    EXPECT_EQ(references[2].path, id);
    EXPECT_EQ(references[2].label(), "@story/add-a-sign-in-screen");
    EXPECT_EQ(references[2].insertion(), "story \u2018Add a Sign-in Screen!\u2019 (record id " + id + ")");
    EXPECT_EQ(references[3].label(), "@principle/macos/presentation");
    EXPECT_EQ(references[3].insertion(), "@docs/macos/presentation.md");
    EXPECT_EQ(references[4].insertion(), "[Principle: Spaced](<docs/with space.md>)");
    EXPECT_EQ(ConversationReferences::read(project).size(), 4u);
}

TEST(ReferenceSlug, KeepsLettersMarksAndDigits)
{
    const std::vector<std::pair<std::string, std::string>> cases{
        {"Add a Sign-in Screen!", "add-a-sign-in-screen"},
        {"?!…", ""},
        {"  Café  crème 2 ", "café-crème-2"},
        {"e\u0301t\u00E9", "e\u0301t\u00E9"},
    };
    for (const auto &[title, slug] : cases)
        EXPECT_EQ(ConversationReferences::slug(title), slug) << title;
}

} // namespace
} // namespace quorl
