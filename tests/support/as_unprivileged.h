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
    constexpr uid_t nobody = 65534;
    if (::lchown(folder.c_str(), nobody, nobody) != 0)
        return "could not give the folder away";
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder))
        if (::lchown(entry.path().c_str(), nobody, nobody) != 0)
            return "could not give " + entry.path().string() + " away";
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

} // namespace quorl::testing
