#pragma once

#include <cerrno>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorl::testing {

inline constexpr uid_t unprivilegedUser = 65534; // "nobody"

// Gives the folder and everything in it to the user "nobody"; the error
// names what could not be given away, and is empty when all was.
inline std::string giveToUnprivilegedUser(const std::filesystem::path &folder)
{
    if (::lchown(folder.c_str(), unprivilegedUser, unprivilegedUser) != 0)
        return "could not give the folder away";
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder))
        if (::lchown(entry.path().c_str(), unprivilegedUser, unprivilegedUser) != 0)
            return "could not give " + entry.path().string() + " away";
    return {};
}

// Root writes past every mode, so a file or folder that cannot be written
// is met only as another user. Run as root, `work` runs in a child process
// that has become the user "nobody", given `folder` and everything in it,
// and its answer comes back through a pipe; run as anyone else, it runs
// here. What it throws is its answer too.
inline std::string asUnprivileged(const std::filesystem::path &folder, const std::function<std::string()> &work)
{
    const auto answer = [&work]() -> std::string {
        try {
            return work();
        } catch (const std::exception &error) {
            return std::string("threw: ") + error.what();
        }
    };
    if (::geteuid() != 0)
        return answer();
    constexpr uid_t nobody = unprivilegedUser;
    if (std::string refused = giveToUnprivilegedUser(folder); !refused.empty())
        return refused;
    int pipe[2];
    if (::pipe(pipe) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
            ::_exit(2);
        const std::string said = answer();
        const bool written = ::write(pipe[1], said.data(), said.size()) == ssize_t(said.size());
        ::_exit(written ? 0 : 3);
    }
    ::close(pipe[1]);
    std::string said;
    char chunk[4096];
    for (ssize_t read = 0; (read = ::read(pipe[0], chunk, sizeof chunk)) != 0;)
        if (read > 0)
            said.append(chunk, std::size_t(read));
        else if (errno != EINTR)
            break;
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? said : "the child ended with " + std::to_string(status);
}

// Where work must go on in this process, with its threads and its event
// loop, which a child cannot take along: while this lives, every thread of
// the process meets the files' modes as "nobody", given `folder` and
// everything in it, and is root again after. Does nothing when not run as
// root. `failure` says why it could not be had.
class UnprivilegedWhileAlive {
public:
    explicit UnprivilegedWhileAlive(const std::filesystem::path &folder)
    {
        if (::geteuid() != 0)
            return;
        failure = giveToUnprivilegedUser(folder);
        if (!failure.empty())
            return;
        // glibc changes the user of every thread of the process, not only
        // of the calling one; the saved user stays root to come back to.
        m_changed = ::seteuid(unprivilegedUser) == 0;
        if (!m_changed)
            failure = "could not become the user nobody";
    }
    ~UnprivilegedWhileAlive()
    {
        if (m_changed && ::seteuid(0) != 0)
            std::terminate();
    }
    UnprivilegedWhileAlive(const UnprivilegedWhileAlive &) = delete;
    UnprivilegedWhileAlive &operator=(const UnprivilegedWhileAlive &) = delete;

    std::string failure;

private:
    bool m_changed = false;
};

} // namespace quorl::testing
