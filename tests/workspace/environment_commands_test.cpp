#include "core/conversations/subscription_policy.h"
#include "core/quorl_error.h"
#include "support/run_task.h"
#include "workspace/workspace_worktrees.h"
#include "worktree_fixture.h"

#include <QTimer>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

extern char **environ;

namespace quorl {
namespace {

namespace fs = std::filesystem;
using testing::runTask;
using Environment = WorkspaceWorktrees::Environment;

std::string contents(const fs::path &file)
{
    std::ifstream stream(file);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

std::map<std::string, std::string> processEnvironment()
{
    std::map<std::string, std::string> variables;
    for (char **entry = environ; *entry; ++entry) {
        const std::string text(*entry);
        const std::size_t equals = text.find('=');
        variables.emplace(text.substr(0, equals), text.substr(equals + 1));
    }
    return variables;
}

class EnvironmentCommands : public ::testing::Test, public testing::WorktreeFixture {
protected:
    Environment environment{2, root, "story/s-2", root / "shop", "3020-3029"};
    fs::path log = root / "logs" / "setup-2-s-2.log";
};

TEST_F(EnvironmentCommands, CommandsSeeTheAgentsEnvironmentWithoutGitVariablesAndWithTheirOwn)
{
    std::vector<std::string> names(SubscriptionPolicy::removedVariables.begin(),
                                   SubscriptionPolicy::removedVariables.end());
    names.push_back("GIT_DIR");
    for (const std::string &name : names)
        ::setenv(name.c_str(), "leaked", 1);
    // What the application model gives agents: the billing variables
    // removed and its own search path.
    std::map<std::string, std::string> agents = SubscriptionPolicy::environment(processEnvironment());
    agents["PATH"] = "/opt/rebuilt/bin:/usr/bin:/bin";
    for (const std::string &name : names)
        ::unsetenv(name.c_str());
    // A stand-in shell that shows what it was handed, before any profile a
    // real login shell would read.
    const fs::path recorder = root / "recording-shell";
    write(recorder, "#!/bin/sh\necho \"args=$1 $2\"\necho \"cwd=$(pwd)\"\nenv\n");
    fs::permissions(recorder, fs::perms::owner_all);
    agents["SHELL"] = recorder.string();

    const auto run = runTask(WorkspaceWorktrees::runEnvironmentCommand("make up", environment, agents, log, 30, 1, 30));
    EXPECT_EQ(run.status, 0);
    const std::string seen = contents(log);
    for (const std::string &name : names)
        EXPECT_EQ(seen.find("\n" + name + "="), std::string::npos) << name;
    for (const std::string &line : std::vector<std::string>{"args=-lc make up", "QUORL_ENV_INDEX=2", "QUORL_ENV_BRANCH=story/s-2", "QUORL_ENV_PORTS=3020-3029",
          "QUORL_ENV_PATH=" + root.string(), "QUORL_ENV_PROJECT=" + (root / "shop").string(),
          std::string("PATH=/opt/rebuilt/bin:/usr/bin:/bin"), "cwd=" + root.string()})
        EXPECT_NE(seen.find(line + "\n"), std::string::npos) << line;

    environment.ports.reset();
    fs::remove(log);
    runTask(WorkspaceWorktrees::runEnvironmentCommand("env", environment, agents, log, 30, 1, 30));
    EXPECT_EQ(contents(log).find("QUORL_ENV_PORTS"), std::string::npos);
}

TEST(EnvironmentShell, TakesShellWhenUsableElseTheAccountsElseBash)
{
    const std::string fallback = WorkspaceWorktrees::shell({});
    EXPECT_TRUE(fallback.starts_with("/"));
    EXPECT_EQ(::access(fallback.c_str(), X_OK), 0);
    const std::vector<std::pair<std::string, std::string>> cases{
        {"/bin/sh", "/bin/sh"},
        {"/bin/bash", "/bin/bash"},
        {"/bin/zsh-missing", fallback},
        {"sh", fallback},
        {"/dev/null", fallback},
        {"/etc", fallback},
        {"", fallback},
    };
    for (const auto &[variable, chosen] : cases)
        EXPECT_EQ(WorkspaceWorktrees::shell({{"SHELL", variable}}), chosen) << variable;
}

TEST_F(EnvironmentCommands, ACommandRunsInTheShellTheRulePicks)
{
    std::map<std::string, std::string> agents{{"PATH", "/usr/bin:/bin"}, {"SHELL", "/bin/bash"}};
    runTask(WorkspaceWorktrees::runEnvironmentCommand("echo \"bash=${BASH_VERSION:+yes}\"", environment, agents, log,
                                                      30, 1, 30));
    // The login shell reads the person's profile first, whatever it prints.
    EXPECT_TRUE(contents(log).ends_with("\nbash=yes\n") || contents(log) == "bash=yes\n") << contents(log);
}

TEST_F(EnvironmentCommands, MeasuresDiskUseAndSaysWhenItCannot)
{
    write(root / "measured" / "data.bin", std::string(64 * 1024, 'x'));
    const auto use = runTask(WorkspaceWorktrees::diskUse(root / "measured", 30));
    EXPECT_TRUE(use.complete);
    EXPECT_GE(use.bytes, 64 * 1024);
    EXPECT_EQ(use.bytes % 1024, 0);
    try {
        runTask(WorkspaceWorktrees::diskUse(root / "missing", 30));
        FAIL();
    } catch (const QuorlError &error) {
        EXPECT_TRUE(error.message().starts_with("du could not measure " + (root / "missing").string() + ": "))
            << error.message();
    }
}

// Environment commands only wait on their child, so git work queued on
// the runner meanwhile goes ahead. The command ends only once the git work
// has; a runner that held the git work up behind it would stop the
// command at its limit first.
TEST_F(EnvironmentCommands, ALongCommandDoesNotHoldUpGitWork)
{
    WorkspaceWorktrees worktrees;
    std::map<std::string, std::string> agents{{"PATH", "/usr/bin:/bin"}, {"SHELL", "/bin/sh"}};
    const fs::path gitDone = root / "git-done";
    std::vector<std::string> ended;
    auto listing = [&]() -> QCoro::Task<void> {
        co_await worktrees.listWorktrees(project);
        ended.push_back("git");
        std::ofstream{gitDone};
    };
    auto both = [&]() -> QCoro::Task<void> {
        auto command = WorkspaceWorktrees::runEnvironmentCommand(
            "until [ -e '" + gitDone.string() + "' ]; do sleep 0.1; done", environment, agents, log, 30, 1, 30);
        auto git = listing();
        const WorkspaceProcess::Run run = co_await std::move(command);
        ended.push_back("command, status " + std::to_string(run.status));
        co_await std::move(git);
    };
    runTask(both());
    EXPECT_EQ(ended, (std::vector<std::string>{"git", "command, status 0"}));
}

} // namespace
} // namespace quorl
