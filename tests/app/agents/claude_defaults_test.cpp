#include "app/agents/claude_defaults.h"
#include "app/agents/claude_sign_in.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>

namespace quorl {
namespace {

namespace fs = std::filesystem;

class ClaudeFiles : public ::testing::Test {
protected:
    QTemporaryDir dir;
    fs::path root = fs::path(dir.path().toStdString());

    fs::path write(const std::string &name, const std::string &text)
    {
        std::ofstream(root / name) << text;
        return root / name;
    }
};

TEST_F(ClaudeFiles, DefaultsFileFollowsTheConfigFolder)
{
    EXPECT_EQ(ClaudeDefaults::file({}, "/home/p"), fs::path("/home/p/.claude/settings.json"));
    EXPECT_EQ(ClaudeDefaults::file({{"CLAUDE_CONFIG_DIR", "/cfg"}}, "/home/p"), fs::path("/cfg/settings.json"));
    EXPECT_EQ(ClaudeDefaults::file({{"CLAUDE_CONFIG_DIR", ""}}, "/home/p"), fs::path("settings.json"));
}

TEST_F(ClaudeFiles, ReadsTheModelAndTheTextualEfforts)
{
    const auto defaults = ClaudeDefaults::read(write("settings.json", R"({"model": 3, "modelSettings": {
        "claude-opus-4-1": {"effortLevel": "high"}, "claude-sonnet-4": {"effortLevel": 2}, "x": "low"}})"));
    EXPECT_EQ(defaults.model, std::nullopt);
    EXPECT_EQ(defaults.effort("claude-opus-4-1", {}), "high");
    EXPECT_EQ(defaults.effort("opus", {}), "high");
    EXPECT_EQ(defaults.effort("claude-sonnet-4", {}), std::nullopt);
    EXPECT_EQ(defaults.effort("", {}), std::nullopt);
    EXPECT_EQ(ClaudeDefaults::read(write("broken.json", "{")), ClaudeDefaults{});
    EXPECT_EQ(ClaudeDefaults::read(root / "missing.json"), ClaudeDefaults{});
}

TEST_F(ClaudeFiles, SeveralMatchingKeysAnswerInTheFilesOrder)
{
    const auto defaults = ClaudeDefaults::read(write("settings.json", R"({"model": "opus", "modelSettings": {
        "zz-opus-new": {"effortLevel": "max"}, "aa-opus-old": {"effortLevel": "low"}}})"));
    EXPECT_EQ(defaults.model, "opus");
    EXPECT_EQ(defaults.effort("opus", {}), "max");
    EXPECT_EQ(defaults.effort("best", {{"best", "aa-opus-old"}}), "low");
}

TEST_F(ClaudeFiles, EmptyModelKeyIsNeverLookedUp)
{
    const auto defaults = ClaudeDefaults::read(write("settings.json", R"({"modelSettings": {"": {"effortLevel": "high"}}})"));
    EXPECT_EQ(defaults.effort(std::string(), {}), std::nullopt);
}

TEST_F(ClaudeFiles, SignInRecordNamesTheAccount)
{
    EXPECT_EQ(ClaudeSignIn::file({}, "/home/p"), fs::path("/home/p/.claude.json"));
    EXPECT_EQ(ClaudeSignIn::file({{"CLAUDE_CONFIG_DIR", "/cfg"}}, "/home/p"), fs::path("/cfg/.claude.json"));
    const auto missing = ClaudeSignIn::read(root / "none.json");
    EXPECT_EQ(missing.label, "Not signed in");
    EXPECT_EQ(missing.help, "Sign in with the Claude CLI or the Claude desktop app");
    const auto signedIn = ClaudeSignIn::read(write("a.json", R"({"oauthAccount": {"emailAddress": "a@b.c", "planDisplayName": "Max"}})"));
    EXPECT_EQ(signedIn, (ClaudeSignIn{"a@b.c \u00B7 Max", "Claude account", "a@b.c"}));
    EXPECT_EQ(ClaudeSignIn::read(write("b.json", R"({"oauthAccount": {"emailAddress": "a@b.c"}})")).label, "a@b.c");
    EXPECT_EQ(ClaudeSignIn::read(write("c.json", R"({"oauthAccount": {}})")).label, "Not signed in");
    const auto broken = ClaudeSignIn::read(write("d.json", "{"));
    EXPECT_EQ(broken.label, "Unreadable");
    EXPECT_EQ(broken.help.rfind("~/.claude.json could not be read: ", 0), 0u);
}

} // namespace
} // namespace quorl
