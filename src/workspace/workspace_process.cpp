#include "workspace/workspace_process.h"

#include "core/files/file_access.h"
#include "core/files/folder_modes.h"
#include "core/processes/child_spawn.h"
#include "core/processes/file_descriptor.h"
#include "core/processes/process_group.h"
#include "core/quorl_error.h"
#include "workspace/workspace_child.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string systemText(int error)
{
    return std::generic_category().message(error);
}

pid_t start(const std::string &executable, const std::vector<std::string> &arguments, const fs::path &directory,
            const std::map<std::string, std::string> &environment, int log)
{
    const FileDescriptor input(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    if (input.get() < 0)
        throw QuorlError("Could not open /dev/null for " + executable + ": " + systemText(errno));
    // posix_spawn reports a failed change of folder like a failed start;
    // looking first gives the person the sentence that names the folder.
    struct stat folder {};
    if (::stat(directory.c_str(), &folder) != 0)
        throw QuorlError("Could not enter " + directory.string() + " for " + executable + ": " + systemText(errno));
    if (!S_ISDIR(folder.st_mode))
        throw QuorlError("Could not enter " + directory.string() + " for " + executable + ": "
                         + systemText(ENOTDIR));
    try {
        return spawnChild(executable, arguments, environment, ChildStreams{input.get(), log, log},
                          ChildPlacement{directory.string(), true});
    } catch (const std::system_error &error) {
        throw QuorlError("Could not start " + executable + ": " + systemText(error.code().value()));
    }
}

// The blocking wait runs on a thread of its own per command; the awaiting
// coroutine resumes on the main thread.
class ExitAwaiter {
public:
    explicit ExitAwaiter(std::shared_ptr<WorkspaceChild> child) : m_child(std::move(child)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> awaiting)
    {
        std::thread([this, child = m_child, awaiting] {
            m_status = child->waitForExit();
            QMetaObject::invokeMethod(QCoreApplication::instance(), [awaiting] { awaiting.resume(); },
                                      Qt::QueuedConnection);
        }).detach();
    }
    int await_resume() const { return m_status; }

private:
    std::shared_ptr<WorkspaceChild> m_child;
    int m_status = 0;
};

int commandStatus(int waitStatus)
{
    if (WIFSIGNALED(waitStatus))
        return 128 + WTERMSIG(waitStatus);
    return WEXITSTATUS(waitStatus);
}

} // namespace

QCoro::Task<WorkspaceProcess::Run> WorkspaceProcess::run(std::string executable, std::vector<std::string> arguments,
                                                          fs::path directory,
                                                          std::map<std::string, std::string> environment,
                                                          fs::path log, double timeout, double grace, double stall,
                                                          CancellationToken cancel, GroupAtEnd atEnd,
                                                          Started onStart)
{
    if (!(timeout > 0 && grace >= 0 && stall > 0))
        throw QuorlError("A command needs a positive timeout, a positive stall period and a grace period of zero or more.");
    if (cancel.isCancelled())
        throw CancellationError();
    if (log.has_parent_path())
        makeFolders(log.parent_path());
    // A command's log in Quorl's state folder is its owner's alone.
    const FileDescriptor output(::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC,
                                       modeWithin(log.parent_path(), 0644)));
    if (output.get() < 0)
        throw QuorlError("Cannot open the log " + log.string() + ": " + systemText(errno));
    environment["PWD"] = directory.string();

    const auto started = std::chrono::steady_clock::now();
    const pid_t pid = start(executable, arguments, directory, environment, output.get());
    auto child = std::make_shared<WorkspaceChild>(pid, log, WorkspaceChild::Limits{timeout, grace, stall, atEnd});
    WorkspaceChild::enlist(child);
    if (onStart)
        onStart(pid);
    CancellationRegistration cancelling = cancel.onCancel([child] { child->stop(StopReason::cancelled); });

    const int waitStatus = co_await ExitAwaiter(child);

    cancelling.release();
    child->endWatch();
    const std::optional<StopReason> reason = child->reason();
    Run result;
    result.duration = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    result.timedOut = reason == StopReason::timedOut;
    result.cancelled = reason == StopReason::cancelled;
    result.stalled = reason == StopReason::stalled;
    result.log = log;
    result.lastOutput = lastLine(log);
    result.timeout = timeout;
    result.stallAfter = stall;
    // The notes below go to the log only: a disk too full to take them
    // leaves the run as it ended.
    if (const std::optional<std::string> why = result.stopReason())
        writeAllOf(output.get(), "\nQuorl stopped this command: " + *why + "."
                                   + (result.lastOutput.empty() ? std::string(" It wrote nothing.")
                                                                : " Its last output: " + result.lastOutput)
                                   + "\n");
    result.status = commandStatus(waitStatus);
    // A failing command's log is what the person opens to learn why; it
    // ends by saying how the command ended, which the output alone may not,
    // and a signal in words: its status of 128 and more reads like an exit
    // code the command chose.
    if (!result.stopReason() && result.status != 0)
        writeAllOf(output.get(), "\nQuorl: the command " + childEnding(waitStatus) + ".\n");
    WorkspaceChild::discharge(pid);
    co_return result;
}

void WorkspaceProcess::stopAll(double grace)
{
    const std::vector<std::shared_ptr<WorkspaceChild>> children = WorkspaceChild::live();
    if (children.empty())
        return;
    for (const auto &child : children)
        child->stop(StopReason::cancelled);
    const auto until = std::chrono::steady_clock::now()
        + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(grace));
    auto anyMembers = [&children] {
        for (const auto &child : children)
            if (!livingGroupMembers(child->pid()).empty())
                return true;
        return false;
    };
    while (std::chrono::steady_clock::now() < until && anyMembers())
        std::this_thread::sleep_for(50ms);
    for (const auto &child : children)
        if (!livingGroupMembers(child->pid()).empty())
            signalChildGroup(child->pid(), SIGKILL);
}

} // namespace quorl
