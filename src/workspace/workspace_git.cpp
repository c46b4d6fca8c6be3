#include "workspace/workspace_git.h"

#include "core/processes/serial_executor.h"
#include "core/quorl_error.h"
#include "core/text/text_lines.h"
#include "core/text/utf8_text.h"
#include "record/vocabulary/text_trimming.h"
#include "workspace/git_process.h"
#include "workspace/git_scratch_file.h"

#include <cctype>
#include <optional>
#include <system_error>

extern char **environ;

namespace quorl {
namespace {

namespace fs = std::filesystem;

std::map<std::string, std::string> processEnvironment()
{
    std::map<std::string, std::string> variables;
    for (char **entry = environ; entry && *entry; ++entry) {
        const std::string_view text(*entry);
        const std::size_t equals = text.find('=');
        if (equals != std::string_view::npos)
            variables.emplace(std::string(text.substr(0, equals)), std::string(text.substr(equals + 1)));
    }
    return variables;
}

std::string describe(int status, const std::string &output)
{
    return output.empty() ? "Git failed (" + std::to_string(status) + ")." : output;
}

// Git gives some refusals on its standard output alone, after the state it
// refuses on ("nothing to commit, working tree clean" after the branch it is
// on): the first lines name the state and the last the cause, and what
// lies between may be every untracked file, pages the person need not read.
constexpr std::size_t refusalLines = 8;

std::string refusalOnOutput(const std::string &output)
{
    const std::string text = trimmedOfWhitespaceAndLineBreaks(replacingInvalidUTF8(output));
    const std::vector<std::string_view> lines = linesAtLineFeeds(text);
    std::string shown = text;
    if (lines.size() > refusalLines) {
        shown.clear();
        for (std::size_t index = 0; index + 2 < refusalLines; ++index)
            shown += std::string(lines[index]) + "\n";
        shown += "…\n" + std::string(lines.back());
    }
    // As long as the error output read for a sentence at most.
    return replacingInvalidUTF8(shown.substr(0, WorkspaceGit::errorLimit));
}

enum class RepositoryHooks { run, skipped };

// Git, with standard input from `input` where there is one, and its output
// handed to `sink` as it comes where there is one, else kept under the cap.
WorkspaceGit::Result runGitCommand(const fs::path &directory, const std::vector<std::string> &arguments,
    const std::string *input, bool allowFailure, std::chrono::duration<double> timeout, std::chrono::milliseconds grace,
    RepositoryHooks hooks = RepositoryHooks::run, const GitProcess::OutputSink *sink = nullptr)
{
    std::vector<std::string> line = WorkspaceGit::commandLine(directory, arguments);
    // A folder that holds no hook of any name.
    if (hooks == RepositoryHooks::skipped)
        line.insert(line.end() - std::ptrdiff_t(arguments.size()), {"-c", "core.hooksPath=/dev/null"});
    const GitScratchFile errors;
    std::optional<GitScratchFile> given;
    if (input) {
        given.emplace();
        given->fill(*input);
    }
    std::optional<GitProcess> git;
    try {
        git.emplace(line, WorkspaceGit::environment(processEnvironment()), errors.fd(), given ? given->fd() : -1);
    } catch (const std::system_error &failure) {
        std::string cause = failure.code().message();
        if (!cause.empty())
            cause[0] = char(std::tolower(static_cast<unsigned char>(cause[0])));
        throw QuorlError("Git could not be started: " + cause + ".");
    }
    GitProcess::Ended ended = sink ? GitProcess::Ended{{}, git->stream(timeout, grace, *sink)}
                                   : git->finish(timeout, grace, WorkspaceGit::outputLimit);
    if (ended.status == 0 || allowFailure)
        return WorkspaceGit::Result{std::move(ended.output), ended.status};
    std::string detail = trimmedOfWhitespaceAndLineBreaks(replacingInvalidUTF8(errors.head(WorkspaceGit::errorLimit)));
    if (detail.empty())
        detail = refusalOnOutput(ended.output);
    const std::string subject = arguments.empty() ? "command" : arguments.front();
    throw WorkspaceGit::CommandError(ended.status,
                                     "Git " + subject + ": "
                                         + (detail.empty() ? "failed (" + std::to_string(ended.status) + ")." : detail));
}

} // namespace

WorkspaceGit::CommandError::CommandError(int status, std::string output)
    : status(status), output(std::move(output)), m_description(describe(status, this->output))
{
}

WorkspaceGit::WorkspaceGit() : m_executor(std::make_unique<SerialExecutor>()) {}

WorkspaceGit::~WorkspaceGit() = default;

WorkspaceGit &WorkspaceGit::shared()
{
    static WorkspaceGit instance;
    return instance;
}

std::vector<std::string> WorkspaceGit::commandLine(const fs::path &directory, const std::vector<std::string> &arguments)
{
    // check-ignore refuses literal pathspecs; every other command takes its
    // paths literally, with no wildcards or pathspec magic.
    std::vector<std::string> line;
    if (arguments.empty() || arguments.front() != "check-ignore")
        line.emplace_back("--literal-pathspecs");
    line.insert(line.end(), {"-C", directory.string(), "-c", "core.fsmonitor=false"});
    line.insert(line.end(), arguments.begin(), arguments.end());
    return line;
}

std::map<std::string, std::string> WorkspaceGit::environment(const std::map<std::string, std::string> &inherited)
{
    std::map<std::string, std::string> variables;
    for (const auto &[name, value] : inherited)
        if (!name.starts_with("GIT_"))
            variables.emplace(name, value);
    variables["GIT_TERMINAL_PROMPT"] = "0";
    variables["GIT_PAGER"] = "cat";
    variables["GIT_OPTIONAL_LOCKS"] = "0";
    return variables;
}

WorkspaceGit::Result WorkspaceGit::run(const fs::path &directory, const std::vector<std::string> &arguments,
                                       bool allowFailure, std::chrono::duration<double> timeout,
                                       std::chrono::milliseconds grace)
{
    Result result = runKeepingBytes(directory, arguments, allowFailure, timeout, grace);
    result.output = replacingInvalidUTF8(result.output);
    return result;
}

WorkspaceGit::Result WorkspaceGit::runKeepingBytes(const fs::path &directory, const std::vector<std::string> &arguments,
                                                   bool allowFailure, std::chrono::duration<double> timeout,
                                                   std::chrono::milliseconds grace)
{
    return runGitCommand(directory, arguments, nullptr, allowFailure, timeout, grace);
}

int WorkspaceGit::stream(const fs::path &directory, const std::vector<std::string> &arguments,
                         const GitProcess::OutputSink &sink, std::chrono::duration<double> timeout)
{
    return runGitCommand(directory, arguments, nullptr, false, timeout, killGrace, RepositoryHooks::run, &sink).status;
}

WorkspaceGit::Result WorkspaceGit::runWithoutHooks(const fs::path &directory, const std::vector<std::string> &arguments,
    bool allowFailure, std::chrono::duration<double> timeout)
{
    Result result
        = runGitCommand(directory, arguments, nullptr, allowFailure, timeout, killGrace, RepositoryHooks::skipped);
    result.output = replacingInvalidUTF8(result.output);
    return result;
}

std::string nulSeparated(const std::vector<std::string> &paths)
{
    std::string input;
    for (const std::string &path : paths)
        input += path + '\0';
    return input;
}

WorkspaceGit::Result WorkspaceGit::runWithInput(const fs::path &directory, const std::vector<std::string> &arguments,
                                                const std::string &input, bool allowFailure,
                                                std::chrono::duration<double> timeout)
{
    Result result = runGitCommand(directory, arguments, &input, allowFailure, timeout, killGrace);
    result.output = replacingInvalidUTF8(result.output);
    return result;
}

WorkspaceGit::Result WorkspaceGit::runWithPaths(const fs::path &directory, std::vector<std::string> arguments,
                                                const std::vector<std::string> &paths, bool allowFailure,
                                                std::chrono::duration<double> timeout)
{
    arguments.insert(arguments.end(), {"--pathspec-from-file=-", "--pathspec-file-nul"});
    return runWithInput(directory, arguments, nulSeparated(paths), allowFailure, timeout);
}

} // namespace quorl
