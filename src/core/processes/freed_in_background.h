#pragma once

#include <functional>
#include <memory>

namespace quorl {

// Runs `free` on a thread of the shared pool, or here when the pool is gone
// at the program's end.
void freeInBackground(std::function<void()> free);

// Frees what it is given on a thread of the shared pool: the deleter of the
// shares sharedFreedInBackground makes, by which a holder can tell one.
template <typename T>
struct FreeOnThePool {
    void operator()(const T *held) const { freeInBackground([held] { delete held; }); }
};

// Shares `value` so that whoever lets go of it last, it is freed on a thread
// of the shared pool: the last holder of a snapshot of a million paths is
// often a widget torn down on the main thread, and giving back that memory
// takes longer than a frame. The value must be safe to destroy off the main
// thread.
template <typename T>
std::shared_ptr<const T> sharedFreedInBackground(T value)
{
    return std::shared_ptr<const T>(new const T(std::move(value)), FreeOnThePool<T>());
}

} // namespace quorl
