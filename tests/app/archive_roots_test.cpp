#include "app_model_fixture.h"

#include "app/archive_roots.h"
#include "conversations/transcript/transcript_archive.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;

TEST(ArchiveRoots, AreTheStateDirectoryAndTheToolsConfigurationFolder)
{
    struct Case {
        const char *name;
        std::map<std::string, std::string> environment;
        std::vector<fs::path> roots;
    };
    const Case cases[] = {
        {"default folder", {}, {"/state", "/home/p/.claude"}},
        {"configured folder", {{"CLAUDE_CONFIG_DIR", "/cfg/claude/"}}, {"/state", "/cfg/claude/"}},
        {"configured folder with dots", {{"CLAUDE_CONFIG_DIR", "/cfg/x/../claude"}}, {"/state", "/cfg/claude"}},
        {"empty variable", {{"CLAUDE_CONFIG_DIR", ""}}, {"/state"}},
        {"relative folder", {{"CLAUDE_CONFIG_DIR", "claude"}}, {"/state"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(archiveRoots("/state", c.environment, "/home/p"), c.roots);
    }
    EXPECT_EQ(archiveRoots("relative-state", {}, "/home/p"), std::vector<fs::path>{"/home/p/.claude"});
}

class ModelArchiveRoots : public ::testing::Test, protected testing::AppModelFixture {
protected:
    std::optional<QUrl> revealed(const AppModel &model, const fs::path &file)
    {
        write(file, "archived");
        return TranscriptArchive{"document", file.string(), 8, 2}.revealURL(archiveRoots(model));
    }
};

TEST_F(ModelArchiveRoots, RevealArchivesOnlyInTheFoldersInUse)
{
    {
        const auto root = makeRoot(false);
        EXPECT_TRUE(revealed(*root, state / "archives" / "a.txt"));
        EXPECT_TRUE(revealed(*root, state / "claude-accounts" / "account-2" / "archives" / "b.txt"));
        EXPECT_TRUE(revealed(*root, home / ".claude" / "archives" / "c.txt"));
        EXPECT_FALSE(revealed(*root, home / "notes" / "d.txt"));
    }
    environment["CLAUDE_CONFIG_DIR"] = (home / "elsewhere").string();
    const auto configured = makeRoot(false);
    EXPECT_TRUE(revealed(*configured, home / "elsewhere" / "e.txt"));
    EXPECT_FALSE(revealed(*configured, home / ".claude" / "archives" / "c.txt"));
    EXPECT_TRUE(revealed(*configured, state / "archives" / "a.txt"));
}

} // namespace
} // namespace quorl
