#include "core/files/file_access.h"
#include "core/files/project_file.h"
#include "project/knowledge_files.h"
#include "project/project_knowledge.h"
#include "support/failure_of.h"

#include <QTemporaryDir>

#include <fstream>
#include <functional>
#include <map>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

namespace fs = std::filesystem;

const std::string block = "<!-- quorl:foundation v1 -->\nRules.\n<!-- /quorl:foundation -->";

TEST(ProjectKnowledgeMerging, PutsTheBlockInPlaceAndKeepsThePersonsTextByteForByte)
{
    struct Case {
        const char *name;
        std::string existing;
        std::string merged;
    };
    const std::vector<Case> cases{
        {"no file", "", block + "\n"},
        {"text without a line break", "# Notes", "# Notes\n\n" + block + "\n"},
        {"text with one line break", "# Notes\n", "# Notes\n\n" + block + "\n"},
        {"text with a blank line", "# Notes\n\n", "# Notes\n\n" + block + "\n"},
        {"a block between paragraphs", "Before\n\n<!-- quorl:foundation -->\nold\n<!-- /quorl:foundation -->\n\nAfter ",
         "Before\n\n" + block + "\n\nAfter "},
        {"spaced markers with a version",
         "Caf\u00e9\n<!--   quorl:foundation   v12  -->old<!--/quorl:foundation-->\ntail",
         "Caf\u00e9\n" + block + "\ntail"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ProjectKnowledge::merging(block, c.existing), c.merged) << c.name;
}

TEST(ProjectKnowledgeMerging, RefusesMarkersItCannotPair)
{
    const std::string unmatched =
        "CLAUDE.md has an unmatched quorl:foundation marker. Fix or remove it so Quorl can update its section.";
    const std::string two = "CLAUDE.md has more than one quorl:foundation section. Remove all but one.";
    const std::vector<std::pair<std::string, std::string>> cases{
        {"<!-- quorl:foundation -->\nno end", unmatched},
        {"stray <!-- /quorl:foundation -->", unmatched},
        {block + "\n" + block, two},
        {block + "\n<!-- quorl:foundation v2 -->", unmatched},
    };
    for (const auto &[existing, sentence] : cases)
        EXPECT_EQ(failureOf([&] { ProjectKnowledge::merging(block, existing); }), sentence) << existing;
}

// A CLAUDE.md of nothing but openings held the opening's knowledge write
// for many minutes, reading on to the end from each of them.
TEST(ProjectKnowledgeMerging, RefusesAFileOfOpeningsWithoutEndsInOnePass)
{
    std::string existing;
    while (existing.size() < 4'000'000)
        existing += "<!--quorl:foundation-->";
    EXPECT_EQ(failureOf([&] { ProjectKnowledge::merging(block, existing); }),
        "CLAUDE.md has an unmatched quorl:foundation marker. Fix or remove it so Quorl can update its section.");
}

TEST(ProjectKnowledgeSkills, OwnsOnlySkillsWhoseFrontmatterNamesThemSo)
{
    const std::vector<std::pair<std::string, bool>> cases{
        {"---\nname: quorl-developer\n---\nBody", true},
        {"---\nname: \"quorl-developer\"\n---\nBody", true},
        {"---\nname: 'quorl-developer'\n---\nBody", true},
        {"---\r\n  name:   quorl-x  \r\n---\r\n", true},
        {"---\n\tname:\tquorl-x\n---\n", true},
        {"---\nname: mine\nname: quorl-developer\n---\n", true},
        {"---\nname: my-developer\n---\nBody", false},
        {"---\ndescription: quorl-developer\n---\n", false},
        {"name: quorl-developer\n", false},
        {"---\nname: quorl-developer\n", false},
        {"", false},
    };
    for (const auto &[text, owned] : cases)
        EXPECT_EQ(ProjectKnowledge::isQuorlSkill(text), owned) << text;
}

TEST(ProjectKnowledgeSkills, FrontmatterSplitsAtTheFirstTwoFences)
{
    using Frontmatter = ProjectKnowledge::Frontmatter;
    EXPECT_EQ(ProjectKnowledge::frontmatter("---\na: 1\n---\n\nBody\n---\n"), (Frontmatter{"a: 1", "\nBody\n---\n"}));
    EXPECT_EQ(ProjectKnowledge::frontmatter(" --- \r\n---\nBody"), (Frontmatter{"", "Body"}));
    EXPECT_EQ(ProjectKnowledge::frontmatter("---\nno end"), (Frontmatter{std::nullopt, "---\nno end"}));
    EXPECT_EQ(ProjectKnowledge::frontmatter("Body"), (Frontmatter{std::nullopt, "Body"}));
}

TEST(ProjectKnowledgeBundle, TheShippedResourcesMakeOneBlockWithTheProjectSectionsAndSevenSkills)
{
    const ProjectKnowledge knowledge =
        ProjectKnowledge::bundled(std::string("A shop."), std::vector<std::string>{"general:kiss", "house:rule"},
                                  std::nullopt);
    EXPECT_TRUE(knowledge.foundation.starts_with("<!-- quorl:foundation"));
    EXPECT_TRUE(knowledge.foundation.ends_with("<!-- /quorl:foundation -->"));
    EXPECT_EQ(knowledge.foundation.find(ProjectKnowledge::projectMarker), std::string::npos);
    EXPECT_NE(knowledge.foundation.find("### The project\n\nWhat this project is and what sets it apart are in "
                                        "README.md; read it first.\n\n### Conventions\n\nThis project builds by "
                                        "these. Follow them in every change.\n\n- **KISS**: Keep It Simple."),
              std::string::npos);
    EXPECT_NE(knowledge.foundation.find("\n- **house:rule**\n\n### Credentials"), std::string::npos);
    std::vector<std::string> names;
    for (const auto &[name, text] : knowledge.skills) {
        names.push_back(name);
        EXPECT_TRUE(ProjectKnowledge::isQuorlSkill(text)) << name;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"quorl-coordinator", "quorl-developer", "quorl-pattern-checker",
                                               "quorl-planner", "quorl-project-manager", "quorl-release-agent",
                                               "quorl-retro"}));
    const std::optional<std::string> developer = ProjectKnowledge::skillBody(ConversationRole::developer);
    ASSERT_TRUE(developer);
    EXPECT_TRUE(developer->starts_with("You are the developer"));
    EXPECT_EQ(ProjectKnowledge::skillBody(ConversationRole::adhoc), std::nullopt);
    EXPECT_EQ(failureOf([] { ProjectKnowledge::resource("Nothing", "Agents"); }),
              "Quorl's bundled Nothing.md is missing.");
}

class ProjectKnowledgeWrite : public ::testing::Test {
protected:
    ProjectKnowledgeWrite() : project(fs::path(temporary.path().toStdString()) / "shop")
    {
        fs::create_directories(project);
        knowledge.foundation = block;
        knowledge.skills = {{"quorl-developer", "---\nname: quorl-developer\n---\nBuild."},
                            {"quorl-coordinator", "---\nname: quorl-coordinator\n---\nCoordinate."}};
    }

    static std::string read(const fs::path &file) { return readWholeFile(file); }
    fs::path skill(const std::string &name) const { return project / ".claude" / "skills" / name / "SKILL.md"; }

    QTemporaryDir temporary;
    fs::path project;
    ProjectKnowledge knowledge;
};

TEST_F(ProjectKnowledgeWrite, WritesWhatIsMissingOnceAndLeavesThePersonsSkills)
{
    writeFileAtomically(skill("quorl-retro"), "---\nname: quorl-retro\n---\nOld.");
    writeFileAtomically(skill("quorl-reviewer"), "---\nname: quorl-reviewer\n---\nRetired.");
    writeFileAtomically(project / ".claude" / "skills" / "quorl-reviewer" / "notes.txt", "mine too");
    writeFileAtomically(skill("quorl-triage"), "---\nname: my-triage\n---\nMine.");
    knowledge.skills["quorl-retro"] = "---\nname: quorl-retro\n---\nNew.";
    knowledge.skills["quorl-planner"] = "---\nname: planner-of-mine\n---\n";
    writeFileAtomically(skill("quorl-planner"), "---\nname: planner-of-mine\n---\nEdited.");

    const fs::path root = fs::canonical(project);
    const ProjectKnowledge::Outcome first = knowledge.write(project);
    EXPECT_EQ(first.written, (std::vector<fs::path>{root / "CLAUDE.md",
                                                    root / ".claude/skills/quorl-coordinator/SKILL.md",
                                                    root / ".claude/skills/quorl-developer/SKILL.md",
                                                    root / ".claude/skills/quorl-retro/SKILL.md"}));
    EXPECT_EQ(first.left, (std::vector<fs::path>{root / ".claude/skills/quorl-planner/SKILL.md",
                                                 root / ".claude/skills/quorl-triage/SKILL.md"}));
    EXPECT_EQ(first.removed, (std::vector<fs::path>{root / ".claude/skills/quorl-reviewer"}));
    EXPECT_EQ(read(project / "CLAUDE.md"), block + "\n");
    EXPECT_EQ(read(skill("quorl-retro")), "---\nname: quorl-retro\n---\nNew.");
    EXPECT_EQ(read(skill("quorl-planner")), "---\nname: planner-of-mine\n---\nEdited.");
    EXPECT_FALSE(fs::exists(project / ".claude" / "skills" / "quorl-reviewer"));

    const ProjectKnowledge::Outcome second = knowledge.write(project);
    EXPECT_TRUE(second.written.empty());
    EXPECT_TRUE(second.removed.empty());
    EXPECT_EQ(second.left, first.left);
}

TEST_F(ProjectKnowledgeWrite, ALinkedClaudeFolderOutsideTheProjectGetsNothing)
{
    const fs::path outside = fs::path(temporary.path().toStdString()) / "elsewhere";
    writeFileAtomically(outside / "skills" / "quorl-reviewer" / "SKILL.md", "---\nname: quorl-reviewer\n---\n");
    writeFileAtomically(outside / "keep.txt", "precious");
    fs::create_directory_symlink(outside, project / ".claude");
    const auto snapshot = [&] {
        std::map<std::string, std::string> files;
        for (const auto &entry : fs::recursive_directory_iterator(outside))
            files[entry.path().string()] = entry.is_regular_file() ? read(entry.path()) : "(folder)";
        return files;
    };
    const auto before = snapshot();

    EXPECT_EQ(failureOf([&] { knowledge.write(project); }),
              ".claude points outside the project; Quorl will not write through it.");
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(fs::exists(project / "CLAUDE.md"));

    fs::remove(project / ".claude");
    writeFileAtomically(outside / "CLAUDE.md", "theirs");
    fs::create_symlink(outside / "CLAUDE.md", project / "CLAUDE.md");
    EXPECT_EQ(failureOf([&] { knowledge.write(project); }),
              "CLAUDE.md points outside the project; Quorl will not write through it.");
    EXPECT_EQ(read(outside / "CLAUDE.md"), "theirs");
}

TEST_F(ProjectKnowledgeWrite, ALinkInsideTheProjectIsWrittenThroughAndBadTextIsRefused)
{
    writeFileAtomically(project / "docs" / "AGENTS.md", "Mine.\n");
    fs::create_symlink(project / "docs" / "AGENTS.md", project / "CLAUDE.md");
    knowledge.write(project);
    EXPECT_TRUE(fs::is_symlink(project / "CLAUDE.md"));
    EXPECT_EQ(read(project / "docs" / "AGENTS.md"), "Mine.\n\n" + block + "\n");

    fs::remove(project / "CLAUDE.md");
    writeFileAtomically(project / "CLAUDE.md", std::string("caf\xe9", 4));
    fs::remove_all(project / ".claude");
    EXPECT_EQ(failureOf([&] { knowledge.write(project); }),
              (fs::canonical(project) / "CLAUDE.md").string() + " is not UTF-8 text; Quorl will not rewrite it.");
    EXPECT_FALSE(fs::exists(project / ".claude"));
}

TEST_F(ProjectKnowledgeWrite, ALinkWhoseTargetIsNotThereYetStaysALink)
{
    // A link to a file of the project still to be written is written
    // through, as one to a file already there; one that cannot be followed
    // is refused in words and left as it was.
    fs::create_symlink("docs/AGENTS.md", project / "CLAUDE.md");
    knowledge.write(project);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(project / "CLAUDE.md")));
    EXPECT_EQ(read(project / "docs" / "AGENTS.md"), block + "\n");

    fs::remove(project / "CLAUDE.md");
    fs::create_symlink("CLAUDE.md", project / "CLAUDE.md");
    EXPECT_EQ(failureOf([&] { knowledge.write(project); }),
        "CLAUDE.md is a link that cannot be followed (Too many levels of symbolic links); Quorl will not write "
        "through it.");
    EXPECT_EQ(fs::read_symlink(project / "CLAUDE.md"), "CLAUDE.md");

    fs::remove(project / "CLAUDE.md");
    fs::create_symlink("../elsewhere/CLAUDE.md", project / "CLAUDE.md");
    EXPECT_EQ(failureOf([&] { knowledge.write(project); }),
        "CLAUDE.md points outside the project; Quorl will not write through it.");
    EXPECT_FALSE(fs::exists(fs::path(temporary.path().toStdString()) / "elsewhere"));
}

TEST_F(ProjectKnowledgeWrite, AFileWhereASkillsFolderBelongsIsToldInWordsAndKept)
{
    // Another program's file where a folder belongs stops the write with
    // a sentence a person reads, and the file stays as it was.
    struct Case {
        const char *file;
        const char *sentence;
    };
    const std::vector<Case> cases{
        {".claude/skills/quorl-coordinator",
            "The folder .claude/skills/quorl-coordinator could not be made: a file "
            "stands in its place."},
        {".claude/skills", "The folder .claude/skills could not be made: a file stands in its place."},
    };
    for (const Case &c : cases) {
        fs::remove_all(project / ".claude");
        writeFileAtomically(project / c.file, "theirs");
        EXPECT_EQ(failureOf([&] { knowledge.write(project); }), c.sentence) << c.file;
        EXPECT_EQ(read(project / c.file), "theirs") << c.file;
    }
}

// Another program saves CLAUDE.md while Quorl makes its new text; the save
// stands in for it in the rewrite. Its text is kept: the block is merged
// again into what it saved, or the file is left as the other program
// wrote it when it saved again.
TEST_F(ProjectKnowledgeWrite, AClaudeFileSavedByAnotherProgramMeanwhileKeepsItsText)
{
    const fs::path claude = project / "CLAUDE.md";
    struct Case {
        const char *name;
        std::optional<std::string> before;
        int saves;
        bool written;
        std::string after;
    };
    const std::vector<Case> cases{
        {"saved once into a file", "Mine.\n", 1, true, "Theirs 1.\n\n" + block + "\n"},
        {"saved once where there was none", std::nullopt, 1, true, "Theirs 1.\n\n" + block + "\n"},
        {"saved again and again", "Mine.\n", 2, false, "Theirs 2.\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(claude);
        if (c.before)
            writeFileAtomically(claude, *c.before);
        int saves = 0;
        bool written = false;
        const std::string failure = failureOf([&] {
            written = rewriteKnowledgeFile(claude, [&](const std::string &current) {
                if (saves < c.saves)
                    writeFileAtomically(claude, "Theirs " + std::to_string(++saves) + ".\n");
                return ProjectKnowledge::merging(block, current);
            });
        });
        EXPECT_EQ(failure,
            c.written ? std::string()
                      : "CLAUDE.md kept changing while Quorl wrote its section into it, so Quorl left "
                        "it as it was and writes the section when the project next opens.");
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(read(claude), c.after);
    }
}

// The project folder is moved away while its knowledge is written, as a
// person may at any moment: the write fails, and nothing stands again in
// the folder's old place (an empty project holding one CLAUDE.md, before).
TEST_F(ProjectKnowledgeWrite, AProjectMovedAwayWhileItsKnowledgeIsWrittenIsNotMadeAgain)
{
    const fs::path moved = project.parent_path() / "shop-moved";
    const auto moveAway = [&] { fs::rename(project, moved); };
    struct Case {
        const char *name;
        std::function<void()> write;
    };
    const std::vector<Case> cases{
        {"CLAUDE.md",
            [&] {
                rewriteKnowledgeFile(project / "CLAUDE.md", [&](const std::string &current) {
                    moveAway();
                    return ProjectKnowledge::merging(block, current);
                });
            }},
        {"CLAUDE.md replacing the person's",
            [&] {
                writeFileAtomically(project / "CLAUDE.md", "Mine.\n");
                rewriteKnowledgeFile(project / "CLAUDE.md", [&](const std::string &current) {
                    moveAway();
                    return ProjectKnowledge::merging(block, current);
                });
            }},
        {"a skill's folder",
            [&] {
                moveAway();
                makeKnowledgeFolder(project, project / ".claude" / "skills" / "quorl-developer");
            }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_ANY_THROW(c.write());
        EXPECT_FALSE(fs::exists(project));
        EXPECT_FALSE(fs::exists(moved / ".claude"));
        fs::remove_all(project);
        fs::remove_all(moved);
        fs::create_directories(project);
    }
    moveAway();
    EXPECT_EQ(failureOf([&] { makeKnowledgeFolder(project, project / ".claude"); }), projectFolderGone(project));
}

} // namespace
} // namespace quorl::testing
