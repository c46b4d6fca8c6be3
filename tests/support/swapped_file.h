#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace quorl::testing {

// Runs `read` over and over on a thread of its own, `rounds` times, while
// `target` is swapped between the stand-ins: each is put in its place in
// turn by renaming a fresh hard link of it over the target, so what a
// reader finds at the name may change between two of its own steps. A
// read that a pipe among them holds is let go each round by a writer that
// opens and closes the pipe, so it ends, having read nothing, instead of
// waiting for ever. The stand-ins lie in the target's folder.
inline void readWhileSwapping(const std::filesystem::path &target, const std::vector<std::filesystem::path> &standIns,
                              const std::filesystem::path &pipe, int rounds, const std::function<void()> &read)
{
    std::atomic<int> done = 0;
    std::thread reader([&] {
        for (int round = 0; round < rounds; ++round) {
            read();
            ++done;
        }
    });
    const std::filesystem::path coming = target.parent_path() / ".swapping-in";
    const auto letGo = [&] {
        const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0)
            ::close(writer);
    };
    while (done < rounds) {
        for (const std::filesystem::path &standIn : standIns) {
            // A swap that fails only leaves the round less mixed.
            if (::link(standIn.c_str(), coming.c_str()) == 0)
                ::rename(coming.c_str(), target.c_str());
            letGo();
        }
    }
    reader.join();
}

} // namespace quorl::testing
