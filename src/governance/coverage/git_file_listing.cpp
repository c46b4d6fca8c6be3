#include "governance/coverage/git_file_listing.h"

#include "core/quorl_error.h"
#include "governance/coverage/folder_entries.h"
#include "workspace/workspace_git.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <thread>

#include <dirent.h>

namespace quorl {
namespace fs = std::filesystem;

namespace {

// Git's search is mostly the file system's work for each folder, which
// several searches share well; each of them also reads the index.
constexpr std::size_t untrackedSearches = 8;
// Each entry is one argument of a search and is compared with every path
// that search meets: a folder with more entries is searched whole.
constexpr std::size_t largestSplit = 1'024;

// Entries git may list: folders, and the rest, which git lists as files
// (links to folders too), each a path from the top.
struct GitListedEntries {
    std::vector<std::string> folders;
    std::vector<std::string> others;
};

// The entries of the folder at `inside` ("" for the top). None when it
// cannot be read, holds more than can be split or, below the top, is a
// repository of its own, which git lists as one entry.
std::optional<GitListedEntries> gitFolderEntries(const fs::path &folder, const std::string &inside)
{
    DIR *directory = ::opendir((inside.empty() ? folder : folder / inside).c_str());
    if (!directory)
        return std::nullopt;
    const std::unique_ptr<DIR, int (*)(DIR *)> closing(directory, ::closedir);
    GitListedEntries entries;
    bool whole = true;
    const int failure = visitFolderEntries(directory, [&](std::string_view name, FolderEntryKind kind) {
        if (name == ".git") {
            // Git lists nothing of its own folder.
            whole = inside.empty();
            return whole;
        }
        // The scan drops all of the application's own folder.
        if (inside.empty() && name == ".quorl")
            return true;
        (kind == FolderEntryKind::folder ? entries.folders : entries.others)
            .push_back(inside.empty() ? std::string(name) : inside + "/" + std::string(name));
        whole = entries.folders.size() + entries.others.size() <= largestSplit;
        return whole;
    });
    if (failure != 0 || !whole)
        return std::nullopt;
    return entries;
}

// The top folder's entries. A folder that holds only a few folders (a
// monorepo's "packages") is split into its entries while the folders stay
// no more than the searches, so that no search takes most of the project.
// None when the top cannot be split.
std::optional<GitListedEntries> gitListedEntries(const fs::path &folder)
{
    std::optional<GitListedEntries> entries = gitFolderEntries(folder, "");
    if (!entries)
        return std::nullopt;
    std::vector<std::string> whole;
    for (bool split = true; split;) {
        split = false;
        for (auto candidate = entries->folders.begin(); candidate != entries->folders.end(); ++candidate) {
            if (std::find(whole.begin(), whole.end(), *candidate) != whole.end())
                continue;
            std::optional<GitListedEntries> inner = gitFolderEntries(folder, *candidate);
            if (!inner || entries->folders.size() - 1 + inner->folders.size() > untrackedSearches ||
                entries->others.size() + inner->others.size() > largestSplit) {
                whole.push_back(*candidate);
                continue;
            }
            entries->folders.erase(candidate);
            entries->folders.insert(entries->folders.end(), std::make_move_iterator(inner->folders.begin()),
                                    std::make_move_iterator(inner->folders.end()));
            entries->others.insert(entries->others.end(), std::make_move_iterator(inner->others.begin()),
                                   std::make_move_iterator(inner->others.end()));
            split = true;
            break;
        }
    }
    std::sort(entries->folders.begin(), entries->folders.end());
    return entries;
}

// The entries each search is limited to: the folders in a few runs, the
// other entries, which git finds at once, in one. One search of the whole
// folder when it was not split.
std::vector<std::vector<std::string>> untrackedSearchEntries(std::optional<GitListedEntries> entries)
{
    if (!entries)
        return {{}};
    std::vector<std::vector<std::string>> searches;
    const std::size_t folders = entries->folders.size();
    const std::size_t runs = std::min(untrackedSearches, folders);
    for (std::size_t run = 0; run < runs; ++run)
        searches.emplace_back(std::make_move_iterator(entries->folders.begin() + std::ptrdiff_t(run * folders / runs)),
                              std::make_move_iterator(entries->folders.begin() +
                                                      std::ptrdiff_t((run + 1) * folders / runs)));
    if (!entries->others.empty())
        searches.push_back(std::move(entries->others));
    return searches;
}

void appendListedPaths(std::vector<std::string_view> &paths, std::string_view output)
{
    std::size_t start = 0;
    while (start < output.size()) {
        const std::size_t end = std::min(output.find('\0', start), output.size());
        if (end > start)
            paths.push_back(output.substr(start, end - start));
        start = end + 1;
    }
}

} // namespace

std::optional<GitFileListing> listGitFiles(const fs::path &folder, std::chrono::seconds timeout)
{
    std::vector<std::vector<std::string>> commands;
    for (std::vector<std::string> &entries : untrackedSearchEntries(gitListedEntries(folder))) {
        std::vector<std::string> command{"ls-files", "-z", "--others", "--exclude-standard"};
        if (!entries.empty()) {
            command.emplace_back("--");
            command.insert(command.end(), std::make_move_iterator(entries.begin()),
                           std::make_move_iterator(entries.end()));
        }
        commands.push_back(std::move(command));
    }
    commands.push_back({"ls-files", "-z", "--cached"});

    std::vector<WorkspaceGit::Result> results(commands.size());
    std::vector<std::exception_ptr> failures(commands.size());
    const auto runCommand = [&](std::size_t index) {
        try {
            results[index] = WorkspaceGit::runKeepingBytes(folder, commands[index], true, timeout);
        } catch (...) {
            failures[index] = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> others;
        for (std::size_t index = 0; index + 1 < commands.size(); ++index)
            others.emplace_back(runCommand, index);
        runCommand(commands.size() - 1);
    }
    for (const std::exception_ptr &failure : failures)
        if (failure)
            std::rethrow_exception(failure);
    std::size_t total = 0;
    for (const WorkspaceGit::Result &result : results) {
        if (result.status != 0)
            return std::nullopt;
        total += result.output.size();
    }
    if (total > WorkspaceGit::outputLimit)
        throw QuorlError(WorkspaceGit::outputTooLarge);

    GitFileListing listing;
    // Moved first: a short output lives inside its string, so a view of it
    // must be taken where it stays.
    listing.outputs.reserve(results.size());
    for (WorkspaceGit::Result &result : results)
        listing.outputs.push_back(std::move(result.output));
    listing.paths.reserve(total / 16);
    for (std::size_t index = 0; index + 1 < listing.outputs.size(); ++index)
        appendListedPaths(listing.paths, listing.outputs[index]);
    // Each search's paths lie below entries of its own, so sorting them
    // together gives the order of one search of the whole folder.
    std::sort(listing.paths.begin(), listing.paths.end());
    appendListedPaths(listing.paths, listing.outputs.back());
    return listing;
}

} // namespace quorl
