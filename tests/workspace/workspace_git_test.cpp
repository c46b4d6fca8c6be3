#include "core/processes/serial_executor.h"
#include "core/quorl_error.h"
#include "support/run_task.h"
#include "support/wait_until.h"
#include "workspace/workspace_git.h"

#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Sets an environment variable for one test and puts the old value back.
class ScopedVariable {
public:
    ScopedVariable(const char *name, const std::string &value) : m_name(name)
    {
        if (const char *old = std::getenv(name))
            m_old = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable()
    {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    const char *m_name;
    std::optional<std::string> m_old;
};

// The processes of the group that have not ended: /proc/<pid>/stat holds
// the state and the group after the command's name in parentheses.
std::vector<pid_t> livingMembers(pid_t group)
{
    std::vector<pid_t> living;
    for (const fs::directory_entry &entry : fs::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line) || line.rfind(')') == std::string::npos)
            continue;
        std::istringstream fields(line.substr(line.rfind(')') + 1));
        char state = 0;
        pid_t parent = 0;
        pid_t memberGroup = 0;
        if (fields >> state >> parent >> memberGroup && memberGroup == group && state != 'Z')
            living.push_back(std::stoi(entry.path().filename().string()));
    }
    return living;
}

class WorkspaceGitRun : public ::testing::Test {
protected:
    QTemporaryDir dir;
    fs::path repository = fs::path(dir.path().toStdString()) / "repository";
    QTemporaryDir temporary;
    ScopedVariable temporaryFolder{"TMPDIR", temporary.path().toStdString()};

    void SetUp() override
    {
        fs::create_directories(repository);
        git({"init", "-q"});
        git({"config", "user.name", "Quorl Test"});
        git({"config", "user.email", "test@quorl.invalid"});
    }
    void TearDown() override
    {
        // However a run ended, its error file is gone.
        EXPECT_TRUE(fs::is_empty(temporary.path().toStdString()));
    }

    WorkspaceGit::Result git(const std::vector<std::string> &arguments, bool allowFailure = false)
    {
        return WorkspaceGit::run(repository, arguments, allowFailure, 60s);
    }
    void alias(const std::string &name, const std::string &command) { git({"config", "alias." + name, "!" + command}); }
    void write(const fs::path &path, const std::string &text)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string failureOf(const std::vector<std::string> &arguments)
    {
        try {
            git(arguments);
        } catch (const WorkspaceGit::CommandError &error) {
            return std::to_string(error.status) + " " + error.what();
        }
        return "no failure";
    }
};

TEST(WorkspaceGit, PutsItsFixedArgumentsBeforeTheCallersExceptForCheckIgnore)
{
    const std::vector<std::string> fixed{"-C", "/p", "-c", "core.fsmonitor=false"};
    const auto with = [&](std::vector<std::string> arguments, bool literal) {
        std::vector<std::string> line = literal ? std::vector<std::string>{"--literal-pathspecs"}
                                                : std::vector<std::string>{};
        line.insert(line.end(), fixed.begin(), fixed.end());
        line.insert(line.end(), arguments.begin(), arguments.end());
        return line;
    };
    const std::vector<std::pair<std::vector<std::string>, bool>> cases{
        {{"status", "--porcelain"}, true},
        {{}, true},
        {{"check-ignore", "a.log"}, false},
        {{"ls-files", "check-ignore"}, true},
        {{"check-ignore-x"}, true},
    };
    for (const auto &[arguments, literal] : cases)
        EXPECT_EQ(WorkspaceGit::commandLine("/p", arguments), with(arguments, literal));
}

TEST(WorkspaceGit, DropsInheritedGitVariablesAndSwitchesPromptsPagerAndLocksOff)
{
    const std::map<std::string, std::string> inherited{
        {"GIT_DIR", "/elsewhere"}, {"GIT_PAGER", "less"}, {"git_x", "1"}, {"Git_y", "2"}, {"PATH", "/usr/bin"}};
    EXPECT_EQ(WorkspaceGit::environment(inherited),
              (std::map<std::string, std::string>{{"GIT_OPTIONAL_LOCKS", "0"}, {"GIT_PAGER", "cat"},
                                                  {"GIT_TERMINAL_PROMPT", "0"}, {"Git_y", "2"}, {"PATH", "/usr/bin"},
                                                  {"git_x", "1"}}));
}

TEST(WorkspaceGit, SharesOneInstanceWhoseOperationsRunOffTheCallingThread)
{
    WorkspaceGit &shared = WorkspaceGit::shared();
    EXPECT_EQ(&shared, &WorkspaceGit::shared());
    const auto worker = testing::runTask(
        shared.executor().run<std::thread::id>(std::function<std::thread::id()>([] { return std::this_thread::get_id(); })));
    EXPECT_NE(worker, std::this_thread::get_id());
}

TEST_F(WorkspaceGitRun, RunsInTheFolderWithLiteralPathsAndNoMonitor)
{
    write(repository / "a.txt", "a");
    write(repository / ".gitignore", "*.log\n");
    git({"add", "a.txt", ".gitignore"});
    EXPECT_EQ(git({"rev-parse", "--show-toplevel"}).output, fs::canonical(repository).string() + "\n");
    EXPECT_EQ(git({"ls-files", "*.txt"}).output, "");
    EXPECT_EQ(git({"ls-files", "a.txt"}).output, "a.txt\n");
    EXPECT_EQ(git({"check-ignore", "x.log"}).output, "x.log\n");
    EXPECT_EQ(git({"config", "core.fsmonitor"}).output, "false\n");
}

TEST_F(WorkspaceGitRun, GitSeesNoInheritedGitVariableButOthersPass)
{
    const ScopedVariable gitDir("GIT_DIR", "/nonexistent");
    const ScopedVariable pager("GIT_PAGER", "false");
    const ScopedVariable lowerCase("git_x", "passes");
    EXPECT_EQ(git({"rev-parse", "--is-inside-work-tree"}).output, "true\n");
    alias("show-env", "printenv git_x GIT_TERMINAL_PROMPT GIT_PAGER GIT_OPTIONAL_LOCKS; printenv GIT_DIR || true");
    EXPECT_EQ(git({"show-env"}).output, "passes\n0\ncat\n0\n");
}

TEST_F(WorkspaceGitRun, ReturnsOutputUpToTheCapAndRefusesOneByteMore)
{
    write(repository / "exact", std::string(WorkspaceGit::outputLimit, 'x'));
    write(repository / "over", std::string(WorkspaceGit::outputLimit + 1, 'y'));
    const std::string exact = git({"hash-object", "-w", "exact"}).output.substr(0, 40);
    const std::string over = git({"hash-object", "-w", "over"}).output.substr(0, 40);
    EXPECT_EQ(git({"cat-file", "blob", exact}).output.size(), WorkspaceGit::outputLimit);
    try {
        git({"cat-file", "blob", over});
        FAIL() << "the output over the cap was returned";
    } catch (const QuorlError &error) {
        EXPECT_EQ(error.message(), "This Git result is too large to display (8 MB). Narrow the selection.");
    }
}

TEST_F(WorkspaceGitRun, DescribesAFailureByGitsErrorOutputOrItsStatus)
{
    alias("quiet", "exit 3");
    alias("blank", "echo '  ' >&2; exit 4");
    alias("long", "head -c 10000 /dev/zero | tr '\\0' x >&2; exit 2");
    EXPECT_EQ(failureOf({"quiet"}), "3 Git quiet: failed (3).");
    EXPECT_EQ(failureOf({"blank"}), "4 Git blank: failed (4).");
    EXPECT_EQ(failureOf({"long"}), "2 Git long: " + std::string(WorkspaceGit::errorLimit, 'x'));
    EXPECT_EQ(failureOf({"rev-parse", "--verify", "-q", "nope"}), "1 Git rev-parse: failed (1).");
    EXPECT_EQ(failureOf({"rev-parse", "--verify", "nope"}), "128 Git rev-parse: fatal: Needed a single revision");
    EXPECT_STREQ(WorkspaceGit::CommandError(7, "").what(), "Git failed (7).");
}

// Git gives some refusals on its standard output alone, the cause after the
// state it refuses on, and may list every untracked file between them.
TEST_F(WorkspaceGitRun, DescribesARefusalGitGaveOnlyOnItsStandardOutputByItsFirstAndLastLines)
{
    std::string page;
    for (int line = 1; line <= 40; ++line)
        page += "\\tuntracked-" + std::to_string(line) + ".txt\\n";
    const struct {
        const char *name;
        std::string command;
        std::string sentence;
    } cases[] = {
        {"tidy", "printf 'On branch main\\nnothing to commit, working tree clean\\n'; exit 1",
         "1 Git tidy: On branch main\nnothing to commit, working tree clean"},
        {"paged", "printf 'On branch main\\nUntracked files:\\n" + page
                      + "\\nnothing added to commit but untracked files present\\n'; exit 1",
         "1 Git paged: On branch main\nUntracked files:\n\tuntracked-1.txt\n\tuntracked-2.txt\n"
         "\tuntracked-3.txt\n\tuntracked-4.txt\n…\nnothing added to commit but untracked files present"},
        // What git says on its error output stays the whole sentence.
        {"both", "echo state; echo 'fatal: the cause' >&2; exit 128", "128 Git both: fatal: the cause"},
        {"spaces", "printf '  \\n\\n'; exit 6", "6 Git spaces: failed (6)."},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        alias(test.name, test.command);
        EXPECT_EQ(failureOf({test.name}), test.sentence);
    }
}

TEST_F(WorkspaceGitRun, ReturnsTheStatusAndOutputOfAnAllowedFailure)
{
    alias("partly", "printf 'out\\377'; echo err >&2; exit 5");
    const WorkspaceGit::Result result = git({"partly"}, true);
    EXPECT_EQ(result.output, "out\xEF\xBF\xBD");
    EXPECT_EQ(result.status, 5);
}

TEST_F(WorkspaceGitRun, KeepsGitsErrorsInAFileOnlyTheUserCanRead)
{
    alias("error-file-mode", "stat -c %a \"$TMPDIR\"/quorl-git-*");
    EXPECT_EQ(git({"error-file-mode"}).output, "600\n");
}

// A pre-commit hook leaves a helper behind that holds git's standard
// output, so the run's read ends only when the helper does. What the
// helper writes to its record tells how it ended: a helper that is killed
// writes nothing, one the run waited out would write that it slept out.
TEST_F(WorkspaceGitRun, StopsAHookAndTheHelpersThatHoldItsOutputAtTheTimeout)
{
    struct Case {
        const char *name;
        // The helper's shell commands.
        std::string helper;
        std::chrono::milliseconds grace;
        std::vector<int> statuses;
        std::string recorded;
    };
    const fs::path record = fs::path(dir.path().toStdString()) / "record";
    const std::string recordFile = "'" + record.string() + "'";
    const std::vector<Case> cases{
        // Only the kill of the whole group at the grace's end ends the read.
        {"a helper that ignores the terminate signal", "trap '' TERM; sleep 300; echo slept out > " + recordFile,
         500ms, {SIGTERM, SIGKILL}, ""},
        // The grace outlasts the helper, which ends on the terminate signal
        // only once it has written so: the kill was not sent with it.
        {"a helper that ends when it is terminated",
         "trap 'echo terminated > " + recordFile + "; exit' TERM; sleep 300 & wait", 10min, {SIGTERM},
         "terminated\n"},
    };
    const fs::path groupFile = fs::path(dir.path().toStdString()) / "group";
    const fs::path hook = repository / ".git" / "hooks" / "pre-commit";
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        fs::remove(record);
        fs::remove(groupFile);
        write(hook, "#!/bin/sh\ncut -d' ' -f5 /proc/$$/stat > '" + groupFile.string() + "'\n(" + test.helper
                        + ") > /proc/$PPID/fd/1 &\nexec sleep 300\n");
        fs::permissions(hook, fs::perms::owner_all);

        const WorkspaceGit::Result result =
            WorkspaceGit::run(repository, {"commit", "--allow-empty", "-m", "x"}, true, 1s, test.grace);
        EXPECT_NE(std::find(test.statuses.begin(), test.statuses.end(), result.status), test.statuses.end())
            << result.status;
        std::ifstream recorded(record);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(recorded), {}), test.recorded);

        std::ifstream group(groupFile);
        pid_t pgid = 0;
        ASSERT_TRUE(group >> pgid);
        // A killed process closes its files, which ends the read, before the
        // system marks it ended: each member ends soon after, where one the
        // stop missed would sleep on for minutes.
        EXPECT_TRUE(testing::waitUntil([&] { return livingMembers(pgid).empty(); })) << livingMembers(pgid).size();
        // What is left are the dead helpers until the system reaps them.
        EXPECT_TRUE(testing::waitUntil([&] { return ::kill(-pgid, 0) == -1 && errno == ESRCH; }));
    }
}

TEST_F(WorkspaceGitRun, AStoppedGitFailsWithTheSignalsNumber)
{
    alias("hang", "sleep 300");
    try {
        WorkspaceGit::run(repository, {"hang"}, false, 200ms, 500ms);
        FAIL() << "a stopped git succeeded";
    } catch (const WorkspaceGit::CommandError &error) {
        EXPECT_EQ(error.status, SIGTERM);
        EXPECT_STREQ(error.what(), "Git hang: failed (15).");
    }
}

} // namespace
} // namespace quorl
