#include "workspace/workspace_git.h"

#include "core/processes/serial_executor.h"
#include "core/text/utf8_text.h"
#include "record/vocabulary/text_trimming.h"
#include "workspace/git_process.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

extern char **environ;

namespace quorl {
namespace {

namespace fs = std::filesystem;

// Git's standard error goes to a file rather than a second pipe, so git
// never stalls on a full error pipe while its output is read. The file is
// private to the user (the temporary folder is shared) and gone once the
// run ends, however it ends.
class ErrorFile {
public:
    ErrorFile()
    {
        std::string pattern = (fs::temp_directory_path() / "quorl-git-XXXXXX").string();
        m_fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (m_fd < 0)
            throw std::system_error(errno, std::generic_category(), "Cannot create a file for git's errors");
        m_path = pattern;
    }
    ~ErrorFile()
    {
        ::close(m_fd);
        ::unlink(m_path.c_str());
    }
    ErrorFile(const ErrorFile &) = delete;
    ErrorFile &operator=(const ErrorFile &) = delete;

    int fd() const { return m_fd; }

    std::string head(std::size_t limit) const
    {
        std::string bytes(limit, '\0');
        std::size_t filled = 0;
        while (filled < limit) {
            const ssize_t count = ::pread(m_fd, bytes.data() + filled, limit - filled, static_cast<off_t>(filled));
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0)
                throw std::system_error(errno, std::generic_category(), "Cannot read git's errors");
            if (count == 0)
                break;
            filled += static_cast<std::size_t>(count);
        }
        bytes.resize(filled);
        return bytes;
    }

private:
    int m_fd = -1;
    std::string m_path;
};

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
    const ErrorFile errors;
    GitProcess git(commandLine(directory, arguments), environment(processEnvironment()), errors.fd());
    GitProcess::Ended ended = git.finish(timeout, grace, outputLimit);
    if (ended.status == 0 || allowFailure)
        return Result{std::move(ended.output), ended.status};
    const std::string detail = trimmedOfWhitespaceAndLineBreaks(replacingInvalidUTF8(errors.head(errorLimit)));
    const std::string subject = arguments.empty() ? "command" : arguments.front();
    throw CommandError(ended.status,
                       "Git " + subject + ": "
                           + (detail.empty() ? "failed (" + std::to_string(ended.status) + ")." : detail));
}

} // namespace quorl
