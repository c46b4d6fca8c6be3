#include "workspace/workspace_worktrees.h"

#include "core/quorl_error.h"
#include "core/utf8_text.h"
#include "record/text_trimming.h"

#include <QUuid>

#include <fstream>
#include <sstream>

namespace quorl {
namespace {

namespace fs = std::filesystem;

// Removes the measurement's log however the measurement ends.
class TemporaryLog {
public:
    TemporaryLog()
        : m_path(fs::temp_directory_path()
                 / ("quorl-du-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString() + ".log"))
    {
    }
    ~TemporaryLog()
    {
        std::error_code ignored;
        fs::remove(m_path, ignored);
    }
    TemporaryLog(const TemporaryLog &) = delete;
    TemporaryLog &operator=(const TemporaryLog &) = delete;
    const fs::path &path() const { return m_path; }

private:
    fs::path m_path;
};

std::string readAll(const fs::path &file)
{
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        throw std::system_error(errno, std::generic_category(), "Cannot read " + file.string());
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

// The last "<digits>\t…" line: du's total comes last, after any complaint
// about a folder it could not read.
std::optional<std::int64_t> reportedKilobytes(const std::string &text)
{
    std::optional<std::int64_t> kilobytes;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::size_t digits = 0;
        while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9')
            ++digits;
        if (digits == 0 || digits >= line.size() || line[digits] != '\t')
            continue;
        kilobytes = digits > 15 ? std::nullopt : std::optional(std::stoll(line.substr(0, digits)));
    }
    return kilobytes;
}

} // namespace

QCoro::Task<WorkspaceProcess::Run> WorkspaceWorktrees::runEnvironmentCommand(
    std::string command, Environment environment, std::map<std::string, std::string> base, fs::path log,
    double timeout, double grace, double stall, CancellationToken cancel)
{
    // Setup and stop commands come from the repository and agents write
    // them: they start from the agents' environment (no billing variables)
    // and never steer git at another repository through GIT_ variables.
    std::map<std::string, std::string> variables;
    for (auto &[name, value] : base)
        if (!name.starts_with("GIT_"))
            variables.emplace(name, std::move(value));
    for (auto &[name, value] : environment.variables())
        variables[name] = std::move(value);
    const std::string executable = shell(variables);
    std::vector<std::string> arguments{std::string("-lc"), std::move(command)};
    co_return co_await WorkspaceProcess::run(executable, std::move(arguments), environment.path, std::move(variables),
                                             std::move(log), timeout, grace, stall, std::move(cancel));
}

QCoro::Task<WorkspaceWorktrees::DiskUse> WorkspaceWorktrees::diskUse(fs::path path, double timeout,
                                                                    CancellationToken cancel)
{
    const TemporaryLog log;
    std::vector<std::string> arguments{std::string("-sk"), path.string()};
    std::map<std::string, std::string> variables{{std::string("PATH"), std::string("/usr/bin:/bin")},
                                                 {std::string("LC_ALL"), std::string("C")}};
    const WorkspaceProcess::Run run =
        co_await WorkspaceProcess::run("/usr/bin/du", std::move(arguments), "/", std::move(variables), log.path(),
                                       timeout, 2, 900, std::move(cancel));
    if (run.cancelled)
        throw CancellationError();
    if (run.timedOut)
        throw QuorlError("Measuring " + path.string() + " took longer than "
                         + std::to_string(static_cast<long long>(timeout)) + " seconds.");
    const std::string text = replacingInvalidUTF8(readAll(log.path()));
    const std::optional<std::int64_t> kilobytes = reportedKilobytes(text);
    if (!kilobytes)
        throw QuorlError("du could not measure " + path.string() + ": " + trimmedOfWhitespaceAndLineBreaks(text));
    co_return DiskUse{*kilobytes * 1024, run.status == 0};
}

} // namespace quorl
