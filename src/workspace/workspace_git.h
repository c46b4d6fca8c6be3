#pragma once

#include <chrono>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quorl {

class SerialExecutor;

// The one way the application runs git: "/usr/bin/git" with an argument
// list, never a shell, in a cleaned environment, with an output cap and a
// timeout. The shared instance's executor runs the runner's own repository
// operations one at a time; `run` itself is a plain blocking call that any
// thread may make, so other subsystems' git commands run beside those.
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

    static constexpr std::size_t outputLimit = 8'388'608;
    static constexpr std::size_t errorLimit = 8'192;
    static constexpr std::chrono::milliseconds killGrace{5'000};

    static WorkspaceGit &shared();
    SerialExecutor &executor() { return *m_executor; }

    // Runs one git command in `directory` and blocks until it has ended.
    // After `timeout` git's process group gets SIGTERM, `grace` later
    // SIGKILL; a stopped git ends with the signal's number as its status.
    // Throws CommandError for a non-zero status unless `allowFailure`,
    // QuorlError when the output passes the cap, and std::system_error when
    // git cannot be started.
    static Result run(const std::filesystem::path &directory, const std::vector<std::string> &arguments,
                      bool allowFailure, std::chrono::duration<double> timeout,
                      std::chrono::milliseconds grace = killGrace);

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
