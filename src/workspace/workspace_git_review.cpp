#include "core/processes/serial_executor.h"
#include "core/quorl_error.h"
#include "core/text/sha256_digest.h"
#include "record/vocabulary/text_trimming.h"
#include "workspace/git_scratch_file.h"
#include "workspace/workspace_git_reads.h"

#include <QString>
#include <QUuid>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>

namespace quorl {
namespace git_reads {
namespace {

namespace fs = std::filesystem;

constexpr std::uintmax_t reviewFileLimit = 8'388'608;

std::string gitOutput(const fs::path &root, std::vector<std::string> arguments)
{
    return WorkspaceGit::run(root, arguments, false, commandTimeout).output;
}

// Git's diff takes its paths on the command line alone, which holds only
// so many bytes (two megabytes on Linux, the environment's included): the
// paths go in runs of at most this many bytes, and their patches follow
// one another as one patch of them all would list them. The patches are
// sealed as git writes them and never held: a change of any size is
// committed as it was reviewed, since nothing of it is shown.
constexpr std::size_t diffPathBytes = 256 * 1024;

void sealDiffOfPaths(const fs::path &root, const std::vector<std::string> &arguments,
                     const std::vector<std::string> &paths, TrimmedSha256 &seal)
{
    const auto sink = [&seal](std::string_view piece) { seal.append(piece); };
    std::size_t next = 0;
    while (next < paths.size()) {
        std::vector<std::string> line = arguments;
        line.emplace_back("--");
        std::size_t bytes = 0;
        do {
            bytes += paths[next].size() + 1;
            line.push_back(paths[next++]);
        } while (next < paths.size() && bytes + paths[next].size() < diffPathBytes);
        WorkspaceGit::stream(root, line, sink, commandTimeout);
    }
}

// The paths the index holds that are gone from the work tree, in one run.
std::set<std::string> deletedFromWorkTree(const fs::path &root)
{
    const std::string listed = WorkspaceGit::runKeepingBytes(root, {"ls-files", "-z", "--deleted"}, false,
                                                             commandTimeout).output;
    std::set<std::string> paths;
    std::size_t start = 0;
    while (start < listed.size()) {
        const std::size_t end = std::min(listed.find('\0', start), listed.size());
        paths.emplace(listed.substr(start, end - start));
        start = end + 1;
    }
    return paths;
}

// Whether the index differs from HEAD in none but the reviewed paths. The
// index as it stands is committed when every change was chosen, and another
// program may have staged a file of its own since the review.
bool stagesOnly(const fs::path &root, const std::vector<std::string> &reviewed)
{
    const std::string staged = WorkspaceGit::runKeepingBytes(
        root, {"diff", "--cached", "--name-only", "--no-renames", "-z"}, false, commandTimeout).output;
    const std::set<std::string_view> known(reviewed.begin(), reviewed.end());
    const std::vector<std::string_view> listed = splitAtNul(staged);
    return std::all_of(listed.begin(), listed.end(),
                       [&known](std::string_view path) { return path.empty() || known.contains(path); });
}

// The chosen changes' paths that are gone from the index while a file
// stands there on disk: git's commit of named paths takes each from the
// work tree and would add that file back, turning a removal into nothing
// and a rename into a copy. A file of that name chosen as untracked is
// meant to be added, and is not among them.
std::vector<std::string> keptOnDisk(const fs::path &root, const std::vector<WorkspaceGit::Change> &chosen)
{
    std::set<std::string> added;
    for (const WorkspaceGit::Change &change : chosen)
        if (change.code == "??")
            added.insert(change.path);
    std::vector<std::string> kept;
    for (const WorkspaceGit::Change &change : chosen) {
        const std::optional<std::string> gone = change.code == "D " ? std::optional(change.path)
                                                : change.code.starts_with('R') ? change.oldPath
                                                                               : std::nullopt;
        std::error_code error;
        if (gone && !added.contains(*gone) && fs::exists(fs::symlink_status(root / *gone, error)))
            kept.push_back(*gone);
    }
    return kept;
}

// Such a path is committed only with the index as it stands, so with no
// other work staged beside it.
QuorlError keptBesideOtherStagedWork(const std::string &path)
{
    return QuorlError(path + " is removed from Git but kept on disk, which Git commits only together with every "
                             "staged file. Commit it using your Git client.");
}

// Canonically composed, so one name typed two ways sorts as one.
std::vector<std::string> sortedPaths(const std::vector<WorkspaceGit::Change> &chosen)
{
    std::vector<std::pair<std::u32string, std::string>> keyed;
    for (const WorkspaceGit::Change &change : chosen) {
        for (const std::optional<std::string> &path : {std::optional(change.path), change.oldPath}) {
            if (!path)
                continue;
            const QList<uint> scalars =
                QString::fromStdString(*path).normalized(QString::NormalizationForm_C).toUcs4();
            keyed.emplace_back(std::u32string(scalars.begin(), scalars.end()), *path);
        }
    }
    std::sort(keyed.begin(), keyed.end());
    std::vector<std::string> paths;
    for (auto &[key, path] : keyed)
        if (paths.empty() || paths.back() != path)
            paths.push_back(std::move(path));
    return paths;
}

std::string fileBytes(const fs::path &file)
{
    std::ifstream stream(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    if (stream.bad() || !stream.is_open())
        throw fs::filesystem_error("Cannot read the file for review", file,
                                   std::make_error_code(std::errc::io_error));
    return bytes;
}

// Untracked files are in neither patch, so their contents are sealed here:
// a link by where it points, a file by the digest of its bytes.
std::string untrackedContents(const fs::path &root, const std::vector<WorkspaceGit::Change> &chosen)
{
    std::string contents;
    for (const WorkspaceGit::Change &change : chosen) {
        if (change.code != "??")
            continue;
        const fs::path item = root / change.path;
        const fs::file_status status = fs::symlink_status(item);
        if (fs::is_symlink(status)) {
            contents += change.path + '\0' + fs::read_symlink(item).string();
            continue;
        }
        // Git lists no untracked folder but one holding a repository of its
        // own, whose files it does not look into.
        if (fs::is_directory(status))
            throw QuorlError(change.path + " is a Git repository of its own. Commit it using your Git client.");
        std::error_code error;
        const std::uintmax_t size = fs::file_size(item, error);
        if (error || size > reviewFileLimit)
            throw QuorlError(change.path + " exceeds the 8 MB review limit. Commit it using your Git client.");
        contents += change.path + '\0' + sha256Hex(fileBytes(item));
    }
    return contents;
}

} // namespace

WorkspaceGit::Review prepare(const fs::path &project, const std::set<std::string> &selected, const std::string &message)
{
    const WorkspaceGit::Snapshot snapshot = git_reads::snapshot(project);
    const std::string trimmedMessage = trimmedOfWhitespaceAndLineBreaks(message);
    if (!snapshot.root || selected.empty() || trimmedMessage.empty())
        throw QuorlError("Select files and enter a commit message.");
    if (std::any_of(snapshot.changes.begin(), snapshot.changes.end(),
                    [](const WorkspaceGit::Change &change) { return change.conflict(); }))
        throw QuorlError("Resolve repository conflicts before committing.");
    std::vector<WorkspaceGit::Change> chosen;
    std::copy_if(snapshot.changes.begin(), snapshot.changes.end(), std::back_inserter(chosen),
                 [&selected](const WorkspaceGit::Change &change) { return selected.contains(change.path); });
    if (chosen.size() != selected.size())
        throw QuorlError("The selected changes have moved. Refresh and review them again.");
    const fs::path &root = *snapshot.root;
    if (WorkspaceGit::operationInProgress(root))
        throw QuorlError("Finish the repository’s merge, rebase or cherry-pick in your Git client first.");

    WorkspaceGit::Review review;
    review.paths = sortedPaths(chosen);
    review.keptOnDisk = keptOnDisk(root, chosen);
    if (!review.keptOnDisk.empty() && !stagesOnly(root, review.paths))
        throw keptBesideOtherStagedWork(review.keptOnDisk.front());
    // Git refuses a commit of files added and deleted again with no cause
    // but its status, after the staging has let go of what was staged.
    if (std::all_of(chosen.begin(), chosen.end(),
                    [](const WorkspaceGit::Change &change) { return change.code == "AD"; }))
        throw QuorlError("Nothing to commit: the selected files were added and then deleted again.");
    TrimmedSha256 seal;
    seal.append(snapshot.head.value_or("unborn") + snapshot.branch);
    for (std::size_t index = 0; index < chosen.size(); ++index)
        seal.append((index ? std::string(1, '\0') : std::string()) + chosen[index].code + chosen[index].path);
    sealDiffOfPaths(root, {"diff", "--binary", "--no-ext-diff", "--no-textconv", "--no-color"}, review.paths, seal);
    sealDiffOfPaths(root, {"diff", "--cached", "--binary", "--no-ext-diff", "--no-textconv", "--no-color"},
                    review.paths, seal);
    seal.append(untrackedContents(root, chosen));

    review.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    review.root = root;
    review.message = trimmedMessage;
    review.fingerprint = seal.hex();
    review.everyChange = chosen.size() == snapshot.changes.size();
    return review;
}

std::string commit(const WorkspaceGit::Review &review, const fs::path &project, const std::set<std::string> &selected)
{
    const WorkspaceGit::Review fresh = prepare(project, selected, review.message);
    if (fresh.root != review.root || fresh.paths != review.paths || fresh.fingerprint != review.fingerprint)
        throw QuorlError("The branch or selected files changed after review. Review them again; nothing was committed.");
    const fs::path &root = review.root;
    // A deleted file is staged by name while the index still knows it; the
    // old name of a staged rename is known to neither and left out, as is
    // a path the index has let go of while its file stays on disk. The
    // paths go to git on its standard input, as there may be more of them
    // than its command line holds, and to update-index, which takes each as
    // it comes: add matched each against all of them, minutes for a hundred
    // thousand.
    const std::set<std::string> deleted = deletedFromWorkTree(root);
    const std::set<std::string> kept(fresh.keptOnDisk.begin(), fresh.keptOnDisk.end());
    std::vector<std::string> staging;
    for (const std::string &path : review.paths) {
        std::error_code error;
        if ((fs::exists(fs::symlink_status(root / path, error)) && !kept.contains(path)) || deleted.contains(path))
            staging.push_back(path);
    }
    if (!staging.empty())
        WorkspaceGit::runWithInput(root, {"update-index", "--add", "--remove", "-z", "--stdin"}, nulSeparated(staging),
                                   false, commandTimeout);
    try {
        // Git reads the message from a file: one argument holds only so
        // many bytes (128 KiB on Linux), and a longer message kept git
        // from starting. Read so, it is cleaned up as one given with -m.
        GitScratchFile message;
        message.fill(review.message);
        const std::string file = "--file=" + message.path().string();
        if ((fresh.everyChange || !kept.empty()) && stagesOnly(root, review.paths))
            gitOutput(root, {"commit", file});
        else if (!kept.empty())
            throw keptBesideOtherStagedWork(fresh.keptOnDisk.front());
        else
            WorkspaceGit::runWithPaths(root, {"commit", "--only", file}, review.paths, false, commandTimeout);
    } catch (const std::exception &failure) {
        throw QuorlError("Commit did not complete: " + std::string(failure.what())
                         + "\nYour message is retained. Selected files may remain staged; unrelated staged files "
                           "were not included. Check history before retrying if a hook or signing step timed out.");
    }
    // The commit is made; a failure to read its id is reported, not undone.
    return trimmedOfLineBreaks(gitOutput(root, {"rev-parse", "HEAD"}));
}

} // namespace git_reads

std::string WorkspaceGit::message(const std::set<std::string> &paths, const Snapshot &snapshot)
{
    if (paths.empty())
        return {};
    std::vector<bool> touched(snapshot.categories.size(), false);
    for (const std::string &path : paths) {
        bool belongs = false;
        for (std::size_t index = 0; index < snapshot.categories.size(); ++index)
            if (snapshot.categories[index].holds(path))
                touched[index] = belongs = true;
        if (!belongs)
            return {};
    }
    std::vector<std::string> names;
    for (std::size_t index = 0; index < snapshot.categories.size(); ++index) {
        if (!touched[index])
            continue;
        const std::string &title = snapshot.categories[index].title;
        names.push_back(title == "CLAUDE.md" ? title : QString::fromStdString(title).toLower().toStdString());
    }
    std::string joined = names.back();
    if (names.size() > 1) {
        joined.clear();
        for (std::size_t index = 0; index + 1 < names.size(); ++index)
            joined += (index ? ", " : "") + names[index];
        joined += " and " + names.back();
    }
    return "Update Quorl " + joined;
}

QCoro::Task<WorkspaceGit::Review> WorkspaceGit::prepare(std::filesystem::path project, std::set<std::string> selected,
                                                        std::string message)
{
    auto pending = m_executor->run<Review>(
        [project, selected, message] { return git_reads::prepare(project, selected, message); });
    co_return co_await std::move(pending);
}

QCoro::Task<std::string> WorkspaceGit::commit(Review review, std::filesystem::path project,
                                              std::set<std::string> selected)
{
    auto pending = m_executor->run<std::string>(
        [review, project, selected] { return git_reads::commit(review, project, selected); });
    co_return co_await std::move(pending);
}

} // namespace quorl
