#pragma once

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quorl {

class SerialExecutor;

// The one way the application runs git: "/usr/bin/git" with an argument
// list, never a shell, in a cleaned environment, with an output cap and a
// timeout. The shared instance's executor runs the runner's own repository
// operations one at a time; `run` itself is a plain blocking call that any
// thread may make, so other subsystems' git commands run beside those.
// The paths, each ended by a NUL, as git's -z options read them.
std::string nulSeparated(const std::vector<std::string> &paths);

class WorkspaceGit {
public:
    struct Result {
        std::string output;
        int status = 0;
    };

    // A git command that ended with a non-zero status.
    class CommandError : public std::exception {
    public:
        CommandError(int status, std::string output);
        // The finished sentence, or "Git failed (<status>)." without one.
        const char *what() const noexcept override { return m_description.c_str(); }

        int status;
        std::string output;

    private:
        std::string m_description;
    };

    // One changed file as git's short status gives it.
    struct Change {
        // Relative to the repository's top; the new path of a rename or copy.
        std::string path;
        // "XY": the index side, then the work tree; "??" when untracked.
        std::string code;
        std::optional<std::string> oldPath;

        // Git's unmerged states, which block a commit review.
        bool conflict() const;
        friend bool operator==(const Change &, const Change &) = default;
    };

    // One of the application's own file groups inside the repository.
    struct Category {
        std::string id;
        std::string title;
        // Relative to the repository's top, without a trailing "/".
        std::string path;
        bool directory = false;
        friend bool operator==(const Category &, const Category &) = default;

        bool holds(const std::string &changePath) const;
    };

    struct Snapshot;

    // A snapshot's changes by the file groups they fall in: for each of its
    // categories the indices of the changes it holds, and the indices of
    // those in none, each in the snapshot's order. Made in one pass, so the
    // paths of a big tree are read once for all that is drawn of them.
    struct Grouping {
        std::vector<std::vector<std::size_t>> categories;
        std::vector<std::size_t> others;

        static Grouping of(const Snapshot &snapshot);
    };

    struct Snapshot {
        // None when the project folder lies in no repository.
        std::optional<std::filesystem::path> root;
        // The project folder is no longer there, so there is nothing to
        // make a repository of either.
        bool folderGone = false;
        std::string branch;
        std::optional<std::string> head;
        std::optional<std::int64_t> ahead;
        std::vector<Change> changes;
        std::vector<Category> categories;
        std::vector<std::string> ignored;
        friend bool operator==(const Snapshot &, const Snapshot &) = default;
    };

    // One commit, every field as git printed it.
    struct Commit {
        std::string id;
        std::string author;
        std::string date;
        std::string refs;
        std::string parents;
        std::string subject;
        std::string body;
        friend bool operator==(const Commit &, const Commit &) = default;

        bool merge() const;
    };

    struct CommitFile {
        std::string path;
        std::optional<std::string> oldPath;
        // None for a binary file, which git counts in no lines.
        std::optional<std::int64_t> added;
        std::optional<std::int64_t> removed;
        friend bool operator==(const CommitFile &, const CommitFile &) = default;
    };

    // A prepared commit, sealed by a fingerprint of everything it would
    // commit; committed only while a fresh review seals the same. The
    // patches are in the fingerprint alone: they may be larger than any
    // view shows, and the confirmation shows the paths.
    struct Review {
        std::string id;
        std::filesystem::path root;
        std::vector<std::string> paths;
        std::string message;
        std::string fingerprint;
        // Every change of the work tree is chosen, so the commit names no
        // paths: git matches each path against every one it is given, which
        // for a hundred thousand outlasted its time.
        bool everyChange = false;
        // The paths the commit records as gone from the index while a file
        // stands there on disk: a file removed from the index but kept, the
        // old name of a staged rename made again. Committed as the index
        // holds them, never taken from the work tree.
        std::vector<std::string> keptOnDisk{};
        friend bool operator==(const Review &, const Review &) = default;
    };

    // The cap of a result read to be shown or parsed; a result read only
    // to be sealed streams past it (stream).
    static constexpr std::size_t outputLimit = 8'388'608;
    static constexpr const char *outputTooLarge = "This Git result is too large to display (8 MB). Narrow the selection.";
    static constexpr std::size_t errorLimit = 8'192;
    static constexpr std::chrono::milliseconds killGrace{5'000};

    static WorkspaceGit &shared();
    SerialExecutor &executor() { return *m_executor; }

    // Runs one git command in `directory` and blocks until it has ended.
    // After `timeout` git's process group gets SIGTERM, `grace` later
    // SIGKILL; a stopped git ends with the signal's number as its status.
    // Throws CommandError for a non-zero status unless `allowFailure`, in
    // git's words from its error output, or from its standard output where
    // git gave its refusal there alone; QuorlError when the output passes
    // the cap or when git cannot be started, with a sentence that says why.
    static Result run(const std::filesystem::path &directory, const std::vector<std::string> &arguments,
                      bool allowFailure, std::chrono::duration<double> timeout,
                      std::chrono::milliseconds grace = killGrace);
    // As run, with the output's bytes as Git wrote them: the paths Git lists
    // name files on disk, and a name that is not UTF-8 made text names
    // another file, or none.
    static Result runKeepingBytes(const std::filesystem::path &directory, const std::vector<std::string> &arguments,
                                  bool allowFailure, std::chrono::duration<double> timeout,
                                  std::chrono::milliseconds grace = killGrace);
    // As runKeepingBytes, with the output handed to `sink` a piece at a time
    // as git writes it and kept nowhere, so no cap applies: for a result
    // that is read through once and never shown, such as the patches a
    // commit review seals. Returns git's status, which is zero.
    static int stream(const std::filesystem::path &directory, const std::vector<std::string> &arguments,
                      const std::function<void(std::string_view)> &sink, std::chrono::duration<double> timeout);
    // As run, for a command that takes its paths from standard input: it is
    // given them there, with the options that ask for them so, however many
    // there are (the command line holds only so many bytes).
    static Result runWithPaths(const std::filesystem::path &directory, std::vector<std::string> arguments,
                               const std::vector<std::string> &paths, bool allowFailure,
                               std::chrono::duration<double> timeout);
    // As run, with none of the repository's hooks: for a command that makes
    // a checkout of Quorl's own, which a hook that fails or waits would
    // fail or hold up after git had done its part.
    static Result runWithoutHooks(const std::filesystem::path &directory, const std::vector<std::string> &arguments,
        bool allowFailure, std::chrono::duration<double> timeout);
    // As run, with `input` on git's standard input.
    static Result runWithInput(const std::filesystem::path &directory, const std::vector<std::string> &arguments,
                               const std::string &input, bool allowFailure, std::chrono::duration<double> timeout);

    // The repository operations, run one at a time on the executor; each
    // runs its git commands through `run` and throws what they throw.
    // The project folder's repository, branch, changes and file groups.
    QCoro::Task<Snapshot> snapshot(std::filesystem::path project);
    QCoro::Task<void> initialize(std::filesystem::path project);
    // Newest first; an unborn branch has no history.
    QCoro::Task<std::vector<Commit>> history(std::filesystem::path root, std::int64_t skip, std::int64_t limit,
                                             std::optional<std::string> path);
    // Merges list no files: they have no single parent to compare with.
    QCoro::Task<std::vector<CommitFile>> files(std::filesystem::path root, Commit commit);
    QCoro::Task<std::string> diff(std::filesystem::path root, std::string commit, std::string path);
    QCoro::Task<Review> prepare(std::filesystem::path project, std::set<std::string> selected, std::string message);
    // The new commit's id.
    QCoro::Task<std::string> commit(Review review, std::filesystem::path project, std::set<std::string> selected);
    // The suggested commit message for these paths; empty unless every path
    // lies in one of the snapshot's file groups.
    static std::string message(const std::set<std::string> &paths, const Snapshot &snapshot);

    // Whether the checkout is in the middle of a merge, cherry-pick, revert
    // or rebase, from the state files git keeps for them. Blocks the caller
    // while git runs; throws the runner's errors.
    static bool operationInProgress(const std::filesystem::path &checkout);

    // Git's arguments for the caller's: the fixed prefix, then theirs.
    static std::vector<std::string> commandLine(const std::filesystem::path &directory,
                                                const std::vector<std::string> &arguments);
    // The inherited environment without any GIT_ variable, with prompts,
    // the pager and optional locks switched off.
    static std::map<std::string, std::string> environment(const std::map<std::string, std::string> &inherited);

private:
    WorkspaceGit();
    ~WorkspaceGit();

    std::unique_ptr<SerialExecutor> m_executor;
};

} // namespace quorl
