#pragma once

#include "core/time/clock.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace quorl {

// What git says of a project folder at one moment.
struct ConversationGitSnapshot {
    // "Detached HEAD" when git names no branch.
    std::string branch;
    // Path as git prints it, relative to the repository's top level, to
    // git's two-character code (index column, then working-tree column).
    std::map<std::string, std::string> status;
    // The repository's top-level folder; empty only in sample data.
    std::optional<std::string> repositoryRoot;
    // The project folder's place below the top level as git names it, with
    // a trailing "/" ("app/"; empty at the top): git names the top by its
    // real path, which the project's own may reach through a link.
    std::optional<std::string> projectPrefix;

    bool operator==(const ConversationGitSnapshot &) const = default;
};

// The git reads a conversation's files and diffs are drawn from; the views
// take this so that a sample or a scene can stand in for git.
class ConversationGitReads {
public:
    virtual ~ConversationGitReads() = default;
    virtual QCoro::Task<ConversationGitSnapshot> snapshot(std::string project) const = 0;
    // The diff text exactly as git printed it; empty when the file has no
    // text change in that view.
    virtual QCoro::Task<std::string> diff(std::string project, std::string path, bool staged) const = 0;
};

// Read-only git on a project folder, with a git child of its own for every
// command rather than the application's shared git runner: each runs on a
// thread of its own, so the caller's thread stays free, in a cleaned
// environment, under a time limit and an output cap. Calls share nothing
// and may run side by side. Results resume on the main thread.
class ConversationGit final : public ConversationGitReads {
public:
    static constexpr std::size_t outputLimit = 2'097'152;
    static constexpr std::chrono::seconds timeLimit{15};
    // After the time limit's SIGTERM, a git that still runs gets SIGKILL.
    static constexpr std::chrono::seconds killGrace{5};
    static constexpr qsizetype errorCharacters = 600;

    // The limits follow `clock`, whose timers fire on the main thread.
    explicit ConversationGit(Clock &clock, std::string executable = "/usr/bin/git");

    // Top level, the project's place below it, branch and porcelain
    // status, one command after another; the first that fails ends it with
    // that failure.
    QCoro::Task<ConversationGitSnapshot> snapshot(std::string project) const override;
    QCoro::Task<std::string> diff(std::string project, std::string path, bool staged) const override;

    // The path relative to the project folder when it lies inside it,
    // otherwise the standardized absolute path. Pure path text; symbolic
    // links are not followed and no file is touched.
    static std::string relativePath(std::string_view path, std::string_view project);
    // The path resolved against the project folder (made absolute first)
    // and standardized the same way; an absolute path stays where it is.
    static std::string resolvedPath(std::string_view path, std::string_view project);

private:
    // The reads hold only the clock and the executable, not the object,
    // which its owner may drop while a read runs.
    static QCoro::Task<ConversationGitSnapshot> snapshotOf(Clock &clock, std::string executable,
                                                           std::string project);
    static QCoro::Task<std::string> run(Clock &clock, std::string executable, std::string project,
                                        std::vector<std::string> arguments);

    Clock *m_clock;
    std::string m_executable;
};

} // namespace quorl
