#include "core/processes/background_work.h"
#include "core/processes/freed_in_background.h"

#include <atomic>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Tells on which thread it was destroyed.
struct Telling {
    std::shared_ptr<std::atomic<std::thread::id>> freedOn;
    Telling(const Telling &) = delete;
    Telling(Telling &&other) noexcept = default;
    explicit Telling(std::shared_ptr<std::atomic<std::thread::id>> on) : freedOn(std::move(on)) {}
    ~Telling()
    {
        if (freedOn)
            *freedOn = std::this_thread::get_id();
    }
};

// Whichever holder lets go last, here the second of two on the main thread,
// the value is destroyed on a thread of the pool, once and not before.
TEST(FreedInBackground, TheLastHolderOnTheMainThreadFreesNothingHere)
{
    auto freedOn = std::make_shared<std::atomic<std::thread::id>>();
    std::shared_ptr<const Telling> first = sharedFreedInBackground(Telling(freedOn));
    std::shared_ptr<const Telling> second = first;
    first.reset();
    ASSERT_TRUE(waitForBackgroundThreads(std::chrono::seconds(20)));
    EXPECT_EQ(freedOn->load(), std::thread::id()) << "freed while still held";
    second.reset();
    ASSERT_TRUE(waitForBackgroundThreads(std::chrono::seconds(20)));
    EXPECT_NE(freedOn->load(), std::thread::id()) << "never freed";
    EXPECT_NE(freedOn->load(), std::this_thread::get_id());
}

} // namespace
} // namespace quorl
