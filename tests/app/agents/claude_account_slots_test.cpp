#include "app/agents/claude_account_slots.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>

namespace quorl {
namespace {

namespace fs = std::filesystem;

class ClaudeAccountSlotsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    fs::path root = fs::path(dir.path().toStdString());
    fs::path home = root / "home" / ".claude";
    fs::path slot = root / "state" / "claude-accounts" / "account-2";

    void SetUp() override { fs::create_directories(home); }
    void touch(const fs::path &path) { std::ofstream(path) << "x"; }
};

TEST_F(ClaudeAccountSlotsTest, LinksTheSharedEntriesThatExist)
{
    touch(home / "settings.json");
    touch(home / "CLAUDE.md");
    fs::create_directories(home / "commands");
    ClaudeAccountSlots::prepare(slot, home);
    for (const char *name : {"projects", "settings.json", "commands", "CLAUDE.md"}) {
        ASSERT_TRUE(fs::is_symlink(slot / name)) << name;
        EXPECT_EQ(fs::read_symlink(slot / name), home / name);
    }
    EXPECT_TRUE(fs::is_directory(home / "projects"));
    for (const char *name : {"skills", "agents", "plugins"})
        EXPECT_FALSE(fs::exists(fs::symlink_status(slot / name))) << name;
}

TEST_F(ClaudeAccountSlotsTest, NeverSharesTheLoginOfThePrimaryAccount)
{
    touch(home / ".credentials.json");
    fs::create_directories(slot);
    fs::create_symlink(home / ".credentials.json", slot / ".credentials.json");
    ClaudeAccountSlots::prepare(slot, home);
    EXPECT_FALSE(fs::exists(fs::symlink_status(slot / ".credentials.json")));
    EXPECT_TRUE(fs::exists(home / ".credentials.json"));
}

TEST_F(ClaudeAccountSlotsTest, KeepsWhatTheSlotAlreadyHolds)
{
    touch(home / "settings.json");
    fs::create_directories(slot);
    touch(slot / "settings.json");
    fs::create_symlink(root / "gone", slot / "CLAUDE.md");
    touch(home / "CLAUDE.md");
    ClaudeAccountSlots::prepare(slot, home);
    EXPECT_FALSE(fs::is_symlink(slot / "settings.json"));
    EXPECT_EQ(fs::read_symlink(slot / "CLAUDE.md"), root / "gone");
}

TEST_F(ClaudeAccountSlotsTest, ReportsALinkThatCannotBeMade)
{
    touch(root / "state");
    EXPECT_THROW(ClaudeAccountSlots::prepare(slot, home), std::exception);
}

TEST_F(ClaudeAccountSlotsTest, RemovingDeletesTheLinksNotWhatTheyPointTo)
{
    touch(home / "settings.json");
    fs::create_directories(home / "projects" / "p");
    touch(home / "projects" / "p" / "log");
    ClaudeAccountSlots::prepare(slot, home);
    touch(slot / ".credentials.json");
    ClaudeAccountSlots::remove(slot);
    EXPECT_FALSE(fs::exists(slot));
    EXPECT_TRUE(fs::exists(home / "projects" / "p" / "log"));
    EXPECT_TRUE(fs::exists(home / "settings.json"));

    const fs::path linkedSlot = root / "state" / "claude-accounts" / "account-3";
    fs::create_symlink(home, linkedSlot);
    ClaudeAccountSlots::remove(linkedSlot);
    EXPECT_FALSE(fs::exists(fs::symlink_status(linkedSlot)));
    EXPECT_TRUE(fs::exists(home / "settings.json"));
}

} // namespace
} // namespace quorl
