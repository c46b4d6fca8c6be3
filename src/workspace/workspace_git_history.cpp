#include "core/processes/serial_executor.h"
#include "core/quorl_error.h"
#include "workspace/workspace_git_reads.h"

#include <algorithm>
#include <regex>

namespace quorl {
namespace git_reads {
namespace {

namespace fs = std::filesystem;

// An id goes on git's command line, so only a full hexadecimal id passes:
// nothing that git could read as an option or a revision expression.
void checkCommitIdentity(const std::string &id)
{
    static const std::regex identity("^[a-f0-9]{40,64}$");
    if (!std::regex_match(id, identity))
        throw QuorlError("Invalid commit identity.");
}

} // namespace

std::vector<WorkspaceGit::Commit> history(const fs::path &root, std::int64_t skip, std::int64_t limit,
                                          const std::optional<std::string> &path)
{
    if (WorkspaceGit::run(root, {"rev-parse", "--verify", "HEAD"}, true, commandTimeout).status != 0)
        return {};
    // The person's settings may print signatures before each commit or
    // write the messages in another encoding; neither may reach the fields.
    std::vector<std::string> arguments{"log", "-z", "--no-show-signature", "--encoding=UTF-8",
                                       "--format=%H%x00%an%x00%aI%x00%D%x00%P%x00%s%x00%b",
                                       "--max-count=" + std::to_string(std::clamp<std::int64_t>(limit, 1, 500)),
                                       "--skip=" + std::to_string(std::max<std::int64_t>(skip, 0))};
    if (path)
        arguments.insert(arguments.end(), {"--follow", "--", *path});
    const std::string output = WorkspaceGit::run(root, arguments, false, commandTimeout).output;
    const std::vector<std::string_view> parts = splitAtNul(output);
    std::vector<WorkspaceGit::Commit> commits;
    if (parts.size() < 2)
        return commits;
    for (std::size_t start = 0; start < parts.size() - 1 && start + 6 < parts.size(); start += 7)
        commits.push_back({std::string(parts[start]), std::string(parts[start + 1]), std::string(parts[start + 2]),
                           std::string(parts[start + 3]), std::string(parts[start + 4]), std::string(parts[start + 5]),
                           trimmedOfLineBreaks(parts[start + 6])});
    return commits;
}

std::vector<WorkspaceGit::CommitFile> files(const fs::path &root, const WorkspaceGit::Commit &commit)
{
    checkCommitIdentity(commit.id);
    if (commit.merge())
        return {};
    // The paths are kept as git wrote them: a name that is not UTF-8, made
    // text, names no file of the commit and its patch would come back empty.
    const std::string output = WorkspaceGit::runKeepingBytes(
        root, {"show", "--format=", "--numstat", "-z", "--no-ext-diff", "--no-textconv", commit.id}, false,
        commandTimeout).output;
    const std::vector<std::string_view> parts = splitAtNul(output);
    std::vector<WorkspaceGit::CommitFile> listed;
    for (std::size_t index = 0; index < parts.size();) {
        const std::string_view part = parts[index];
        const std::size_t firstTab = part.find('\t');
        const std::size_t secondTab = firstTab == std::string_view::npos ? firstTab : part.find('\t', firstTab + 1);
        if (secondTab == std::string_view::npos) {
            ++index;
            continue;
        }
        const std::string_view third = part.substr(secondTab + 1);
        const std::optional<std::int64_t> added = decimalNumber(part.substr(0, firstTab));
        const std::optional<std::int64_t> removed = decimalNumber(part.substr(firstTab + 1, secondTab - firstTab - 1));
        // Numstat -z writes a rename's two paths as parts of their own.
        if (third.empty() && index + 2 < parts.size()) {
            listed.push_back({std::string(parts[index + 2]), std::string(parts[index + 1]), added, removed});
            index += 3;
        } else {
            listed.push_back({std::string(third), std::nullopt, added, removed});
            ++index;
        }
    }
    return listed;
}

std::string diff(const fs::path &root, const std::string &commit, const std::string &path)
{
    checkCommitIdentity(commit);
    return WorkspaceGit::run(root, {"show", "--format=", "--no-ext-diff", "--no-textconv", "--no-color", commit, "--", path},
                             false, commandTimeout)
        .output;
}

} // namespace git_reads

bool WorkspaceGit::Commit::merge() const
{
    int count = 0;
    for (std::size_t start = 0; start < parents.size();) {
        std::size_t end = parents.find(' ', start);
        if (end == std::string::npos)
            end = parents.size();
        if (end > start)
            ++count;
        start = end + 1;
    }
    return count > 1;
}

QCoro::Task<std::vector<WorkspaceGit::Commit>> WorkspaceGit::history(std::filesystem::path root, std::int64_t skip,
                                                                     std::int64_t limit, std::optional<std::string> path)
{
    auto pending = m_executor->run<std::vector<Commit>>(
        [root, skip, limit, path] { return git_reads::history(root, skip, limit, path); });
    co_return co_await std::move(pending);
}

QCoro::Task<std::vector<WorkspaceGit::CommitFile>> WorkspaceGit::files(std::filesystem::path root, Commit commit)
{
    auto pending = m_executor->run<std::vector<CommitFile>>([root, commit] { return git_reads::files(root, commit); });
    co_return co_await std::move(pending);
}

QCoro::Task<std::string> WorkspaceGit::diff(std::filesystem::path root, std::string commit, std::string path)
{
    auto pending = m_executor->run<std::string>([root, commit, path] { return git_reads::diff(root, commit, path); });
    co_return co_await std::move(pending);
}

} // namespace quorl
