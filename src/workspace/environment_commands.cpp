#include "workspace/workspace_worktrees.h"

#include "core/quorl_error.h"
#include "workspace/du_run.h"
#include "record/vocabulary/text_trimming.h"

#include <sstream>

namespace quorl {
namespace {

namespace fs = std::filesystem;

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
    std::vector<std::string> arguments{std::string("-sk"), path.string()};
    const DuOutput output = co_await runDu(std::move(arguments), timeout, std::move(cancel));
    if (output.run.timedOut)
        throw QuorlError("Measuring " + path.string() + " took longer than "
                         + std::to_string(static_cast<long long>(timeout)) + " seconds.");
    const std::string &text = output.text;
    const std::optional<std::int64_t> kilobytes = reportedKilobytes(text);
    if (!kilobytes)
        throw QuorlError("du could not measure " + path.string() + ": " + trimmedOfWhitespaceAndLineBreaks(text));
    co_return DiskUse{*kilobytes * 1024, output.run.status == 0};
}

} // namespace quorl
