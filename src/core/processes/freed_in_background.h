#pragma once

#include <functional>
#include <memory>

namespace quorl {

// Runs `free` on a thread of the shared pool, or here when the pool is gone
// at the program's end.
void freeInBackground(std::function<void()> free);

// Shares `value` so that whoever lets go of it last, it is freed on a thread
// of the shared pool: the last holder of a snapshot of a million paths is
// often a widget torn down on the main thread, and giving back that memory
// takes longer than a frame. The value must be safe to destroy off the main
// thread.
template <typename T>
std::shared_ptr<const T> sharedFreedInBackground(T value)
{
    return std::shared_ptr<const T>(new const T(std::move(value)),
                                    [](const T *held) { freeInBackground([held] { delete held; }); });
}

} // namespace quorl
