#include "conversations/conversation_git.h"

#include "conversations/conversation_git_child.h"
#include "core/processes/background_work.h"
#include "core/quorl_error.h"
#include "core/text/user_characters.h"
#include "core/text/utf8_text.h"
#include "record/vocabulary/text_trimming.h"
#include "workspace/git_status_changes.h"

#include <csignal>
#include <filesystem>
#include <memory>

extern char **environ;

namespace quorl {
namespace {

namespace fs = std::filesystem;

// Read at each call, on the main thread, so the application's own
// environment as it is then reaches git, less what would redirect it.
std::map<std::string, std::string> gitEnvironment()
{
    std::map<std::string, std::string> variables;
    for (char **entry = environ; entry && *entry; ++entry) {
        const std::string_view text(*entry);
        const std::size_t equals = text.find('=');
        // GIT_DIR, GIT_WORK_TREE, GIT_INDEX_FILE and their kind, set for
        // the application, would make git read another repository than
        // the project's.
        if (equals != std::string_view::npos && !text.starts_with("GIT_"))
            variables.emplace(std::string(text.substr(0, equals)), std::string(text.substr(equals + 1)));
    }
    variables["GIT_OPTIONAL_LOCKS"] = "0";
    variables["GIT_TERMINAL_PROMPT"] = "0";
    variables["GIT_PAGER"] = "cat";
    return variables;
}

std::vector<std::string> commandLine(const std::string &project, const std::vector<std::string> &arguments)
{
    // Paths come from agents' tool calls: taken literally, a name such as
    // ":(glob)**" or "*" never widens a diff to other files.
    std::vector<std::string> line{"--literal-pathspecs", "-C", project, "-c", "core.fsmonitor=false",
                                  "-c", "core.untrackedCache=false"};
    line.insert(line.end(), arguments.begin(), arguments.end());
    return line;
}

std::string failureText(const std::string &output)
{
    if (trimmedOfWhitespaceAndLineBreaks(output).empty())
        return "Git did not finish reading this project.";
    const QString text = QString::fromStdString(output);
    const auto cut = offsetAfterCharacters(text, ConversationGit::errorCharacters);
    return cut ? text.left(*cut).toStdString() : output;
}

// One code a path, as the Git page lists them.
std::map<std::string, std::string> parseStatus(const std::string &output)
{
    std::map<std::string, std::string> status;
    for (WorkspaceGit::Change &change : gitStatusChanges(output))
        status[std::move(change.path)] = std::move(change.code);
    return status;
}

std::string standardized(const fs::path &path)
{
    std::string text = path.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

} // namespace

ConversationGit::ConversationGit(Clock &clock, std::string executable)
    : m_clock(&clock), m_executable(std::move(executable))
{
}

QCoro::Task<std::string> ConversationGit::run(Clock &clock, std::string executable, std::string project,
                                              std::vector<std::string> arguments)
{
    auto child = std::make_shared<ConversationGitChild>(std::move(executable), commandLine(project, arguments),
                                                        gitEnvironment());
    TimerHandle kill;
    const TimerHandle terminate = clock.schedule(timeLimit, [child, &clock, &kill] {
        child->signal(SIGTERM);
        kill = clock.schedule(killGrace, [child] { child->signal(SIGKILL); });
    });
    auto ended = std::make_shared<ConversationGitChild::Ended>();
    QCoro::Task<void> collecting = runOnThreadOfItsOwn([child, ended] { *ended = child->collect(outputLimit); });
    co_await std::move(collecting);
    if (ended->overflowed)
        throw QuorlError("This diff is too large to preview. Open the file to inspect it.");
    std::string text = replacingInvalidUTF8(ended->output);
    if (ended->status != 0)
        throw QuorlError(failureText(text));
    co_return text;
}

QCoro::Task<ConversationGitSnapshot> ConversationGit::snapshot(std::string project) const
{
    return snapshotOf(*m_clock, m_executable, std::move(project));
}

QCoro::Task<ConversationGitSnapshot> ConversationGit::snapshotOf(Clock &clock, std::string executable,
                                                                 std::string project)
{
    ConversationGitSnapshot snapshot;
    QCoro::Task<std::string> top = run(clock, executable, project, {"rev-parse", "--show-toplevel"});
    std::string root = co_await std::move(top);
    if (root.ends_with('\n'))
        root.pop_back();
    snapshot.repositoryRoot = std::move(root);
    QCoro::Task<std::string> place = run(clock, executable, project, {"rev-parse", "--show-prefix"});
    std::string prefix = co_await std::move(place);
    if (prefix.ends_with('\n'))
        prefix.pop_back();
    snapshot.projectPrefix = std::move(prefix);
    QCoro::Task<std::string> current = run(clock, executable, project, {"branch", "--show-current"});
    const std::string branch = co_await std::move(current);
    snapshot.branch = trimmedOfWhitespaceAndLineBreaks(branch);
    QCoro::Task<std::string> changes =
        run(clock, std::move(executable), project, {"status", "--porcelain=v1", "-z", "--untracked-files=all"});
    const std::string status = co_await std::move(changes);
    snapshot.status = parseStatus(status);
    if (snapshot.branch.empty())
        snapshot.branch = "Detached HEAD";
    co_return snapshot;
}

QCoro::Task<std::string> ConversationGit::diff(std::string project, std::string path, bool staged) const
{
    std::vector<std::string> arguments{"diff", "--no-ext-diff", "--no-textconv", "--no-color"};
    if (staged)
        arguments.emplace_back("--cached");
    arguments.emplace_back("--");
    arguments.push_back(std::move(path));
    return run(*m_clock, m_executable, std::move(project), std::move(arguments));
}

std::string ConversationGit::resolvedPath(std::string_view path, std::string_view project)
{
    fs::path folder{std::string(project)};
    if (folder.is_relative()) {
        std::error_code ignored;
        folder = fs::absolute(folder, ignored);
    }
    const fs::path file{std::string(path)};
    return standardized(file.is_absolute() ? file : folder / file);
}

std::string ConversationGit::relativePath(std::string_view path, std::string_view project)
{
    const std::string root = resolvedPath("", project);
    const std::string resolved = resolvedPath(path, project);
    const std::string prefix = root == "/" ? root : root + "/";
    if (resolved.size() > prefix.size() && resolved.starts_with(prefix))
        return resolved.substr(prefix.size());
    return resolved;
}

} // namespace quorl
