#include "core/json/json_value.h"
#include "core/processes/child_spawn.h"
#include "core/processes/file_descriptor.h"
#include "core/processes/node_runtime.h"
#include "core/processes/search_path.h"
#include "core/quorl_error.h"
#include "core/text/utf8_text.h"
#include "governance/governance_matcher.h"

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <thread>

#include <pthread.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorl::GovernanceMatcher {

namespace fs = std::filesystem;

namespace {

// The packaged runtime first, as the script was tried with it; then any
// other of a version the script runs on.
fs::path matcherNode(const GovernanceMatcherSetup &setup)
{
    std::optional<std::string> packaged;
    if (setup.programs)
        packaged = (*setup.programs / "bin/node").string();
    std::vector<std::string> candidates;
    if (packaged)
        candidates.push_back(*packaged);
    candidates.push_back("/usr/local/bin/node");
    for (std::string &onPath : onSearchPath(setup.environment, "node"))
        candidates.push_back(std::move(onPath));
    if (const std::optional<NodeRuntime> node = chooseNodeRuntime(candidates, packaged))
        return node->path;
    throw QuorlError("The bundled project matcher runtime is missing.");
}

fs::path matcherScript(const GovernanceMatcherSetup &setup)
{
    const fs::path relative = "ProjectTools/matching.mjs";
    if (setup.resources && fs::exists(*setup.resources / relative))
        return *setup.resources / relative;
    return setup.developmentResources / relative;
}

void writeMatcherRequest(int fd, const std::string &bytes)
{
    // A write to a child that has gone raises SIGPIPE on this thread;
    // blocked, it stays pending and is taken back, so the write just fails.
    sigset_t brokenPipe;
    sigemptyset(&brokenPipe);
    sigaddset(&brokenPipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &brokenPipe, nullptr);
    std::size_t offset = 0;
    int failure = 0;
    while (offset < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + offset, bytes.size() - offset);
        if (written > 0) {
            offset += static_cast<std::size_t>(written);
        } else if (written < 0 && errno != EINTR) {
            failure = errno;
            break;
        }
    }
    const timespec none{0, 0};
    while (sigtimedwait(&brokenPipe, nullptr, &none) == SIGPIPE) {
    }
    pthread_sigmask(SIG_UNBLOCK, &brokenPipe, nullptr);
    if (failure != 0)
        throw std::system_error(failure, std::generic_category(), "Cannot send the request to the project matcher");
}

// Kills the child's whole group once the time is up, so a helper the script
// started (git, for the ignore rules) cannot keep the output pipe open and
// the call waiting past its limit.
class MatcherDeadline {
public:
    MatcherDeadline(pid_t child, Duration timeout)
        : m_watcher([this, child, timeout] {
              std::unique_lock lock(m_mutex);
              if (!m_done.wait_for(lock, timeout, [this] { return m_finished; })) {
                  m_expired = true;
                  signalChildGroup(child, SIGKILL);
              }
          })
    {
    }
    ~MatcherDeadline() { cancel(); }

    void cancel()
    {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        if (m_watcher.joinable())
            m_watcher.join();
    }
    bool expired()
    {
        std::lock_guard lock(m_mutex);
        return m_expired;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    bool m_expired = false;
    std::thread m_watcher;
};

// The scripts running now, for the program's end to stop. A child stays
// listed until its call reaps it, so a listed pid is never one the system
// has given to another process. Never destroyed: a script's thread may
// still be leaving the list while the program ends.
struct RunningScripts {
    std::mutex mutex;
    std::set<pid_t> children;
    bool ended = false;
};

RunningScripts &runningScripts()
{
    static auto *scripts = new RunningScripts;
    return *scripts;
}

const std::string stoppedAtTheEnd = "The project matcher was stopped as Quorl quit.";

// Starts the script and lists it, both at once, so the program's end
// either finds it running or refuses it.
pid_t startListed(const fs::path &node, const std::string &script, const std::map<std::string, std::string> &environment,
                  const ChildStreams &streams)
{
    RunningScripts &scripts = runningScripts();
    std::lock_guard lock(scripts.mutex);
    if (scripts.ended)
        throw QuorlError(stoppedAtTheEnd);
    const pid_t child = spawnChild(node.string(), {"--max-old-space-size=128", script}, environment, streams);
    scripts.children.insert(child);
    return child;
}

// Whether the program's end stopped the script; it is no longer listed.
bool unlist(pid_t child)
{
    RunningScripts &scripts = runningScripts();
    std::lock_guard lock(scripts.mutex);
    scripts.children.erase(child);
    return scripts.ended;
}

std::string timeoutDescription(Duration timeout)
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout).count();
    if (seconds >= 1 && std::chrono::seconds(seconds) == timeout)
        return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
    return std::to_string(timeout.count()) + " milliseconds";
}

} // namespace

std::string run(const GovernanceMatcherSetup &setup, const std::function<JSONValue()> &request, std::size_t outputLimit,
                Duration timeout)
{
    fs::path node;
    try {
        node = matcherNode(setup);
    } catch (const QuorlError &) {
        // The question is still taken: one that turns out to need no
        // script throws its own answer.
        request();
        throw;
    }
    const std::string script = fs::absolute(matcherScript(setup)).string();
    std::map<std::string, std::string> environment = setup.environment;
    environment.erase("NODE_OPTIONS");

    const ChildPipe input = makeChildPipe("the project matcher's request");
    FileDescriptor inputWrite(input.write);
    FileDescriptor inputRead(input.read);
    const ChildPipe output = makeChildPipe("the project matcher's reply");
    FileDescriptor outputRead(output.read);
    FileDescriptor outputWrite(output.write);
    const pid_t child = startListed(node, script, environment, {input.read, output.write, output.write});
    inputRead.close();
    outputWrite.close();

    // The time limit runs from the request on: the child may wait for it
    // while the caller still gathers what to ask.
    std::optional<MatcherDeadline> deadline;
    // Ends the child without waiting for it: reaped on a thread of its own.
    const auto abandon = [&deadline, child] {
        signalChildGroup(child, SIGKILL);
        if (deadline)
            deadline->cancel();
        unlist(child);
        std::thread([child] { reapChild(child); }).detach();
    };
    // Whatever fails before the reply is whole leaves no child behind: a
    // script that ended without reading its request would otherwise stay a
    // zombie, and one still running would run on past its caller.
    std::string reply;
    try {
        // Made and written while node starts, which takes longer than
        // writing a large request does.
        const JSONValue asked = request();
        deadline.emplace(child, timeout);
        writeMatcherRequest(inputWrite.get(), asked.encode());
        if (inputWrite.close() != 0)
            throw std::system_error(errno, std::generic_category(), "Cannot send the request to the project matcher");
        char chunk[65'536];
        for (;;) {
            const ssize_t count = ::read(outputRead.get(), chunk, sizeof chunk);
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0)
                throw std::system_error(errno, std::generic_category(), "Cannot read the project matcher's reply");
            if (count == 0)
                break;
            reply.append(chunk, static_cast<std::size_t>(count));
            if (reply.size() > outputLimit)
                throw QuorlError("Matching-file results are too large.");
        }
    } catch (...) {
        abandon();
        throw;
    }
    // Unlisted while still unreaped, so its pid is its own while listed.
    const bool stopped = unlist(child);
    const int waitStatus = reapChildWaitStatus(child);
    const int status = waitStatus < 0 ? -1 : childExitStatus(waitStatus);
    deadline->cancel();
    if (deadline->expired())
        throw QuorlError("The project matcher did not answer within " + timeoutDescription(timeout) +
                         ", so it was stopped.");
    if (stopped && status != 0)
        throw QuorlError(stoppedAtTheEnd);
    if (status == 0)
        return reply;
    // A script the system killed silently (out of memory, say) has only the
    // signal to say why, which its exit number would hide; what a script
    // printed is its sentence, however it ended.
    if (reply.empty() && waitStatus >= 0 && WIFSIGNALED(waitStatus))
        throw QuorlError("The project matcher " + childEnding(waitStatus) + " without a message.");
    if (reply.empty())
        throw QuorlError("The project matcher failed without a message (exit status " + std::to_string(status) +
                         ").");
    throw QuorlError(replacingInvalidUTF8(std::string_view(reply).substr(0, 2'048)));
}

void stopForTheProgramsEnd()
{
    RunningScripts &scripts = runningScripts();
    std::lock_guard lock(scripts.mutex);
    scripts.ended = true;
    for (const pid_t child : scripts.children)
        signalChildGroup(child, SIGKILL);
}

} // namespace quorl::GovernanceMatcher
