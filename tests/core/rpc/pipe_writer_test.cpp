#include "core/rpc/pipe_writer.h"
#include "support/wait_until.h"

#include <memory>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace quorl {
namespace {

using testing::waitUntil;

// The child's side: what it reads up to the end of the pipe.
std::string readToEnd(int fd)
{
    std::string content;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return content;
        content.append(buffer, std::size_t(count));
    }
}

// The child's side: exactly `size` bytes, as they come.
std::string readExactly(int fd, std::size_t size)
{
    std::string content(size, '\0');
    std::size_t offset = 0;
    while (offset < size) {
        const ssize_t count = ::read(fd, content.data() + offset, size - offset);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        offset += std::size_t(count);
    }
    content.resize(offset);
    return content;
}

TEST(PipeWriter, ClosingFinishesTheMessageBeingWrittenAndDropsTheRest)
{
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    const int capacity = ::fcntl(ends[0], F_GETPIPE_SZ);
    const std::string first = std::string(std::size_t(capacity) * 4, 'a') + "\n";
    auto writer = std::make_unique<PipeWriter>(ends[1], std::size_t(capacity) * 8, nullptr);
    ASSERT_TRUE(writer->send(first, 1));
    ASSERT_TRUE(writer->send("second\n", 2));
    // The pipe is full: the writer is inside the first message.
    ASSERT_TRUE(waitUntil([&] {
        int queued = 0;
        return ::ioctl(ends[0], FIONREAD, &queued) == 0 && queued == capacity;
    }));
    writer.reset();
    EXPECT_EQ(readToEnd(ends[0]), first);
    ::close(ends[0]);
}

TEST(PipeWriter, RefusesMessagesOnceMoreThanItsLimitWaitsBehindTheOneBeingWritten)
{
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    const int capacity = ::fcntl(ends[0], F_GETPIPE_SZ);
    const std::string first = std::string(std::size_t(capacity) * 2, 'a') + "\n";
    const std::string small = std::string(99, 'b') + "\n";
    PipeWriter writer(ends[1], 1000, nullptr);
    ASSERT_TRUE(writer.send(first, 1));
    ASSERT_TRUE(waitUntil([&] {
        int queued = 0;
        return ::ioctl(ends[0], FIONREAD, &queued) == 0 && queued == capacity;
    }));
    int accepted = 0;
    while (accepted < 100 && writer.send(small, std::nullopt))
        ++accepted;
    // The eleventh takes what waits to 1100 bytes, past the limit.
    EXPECT_EQ(accepted, 11);

    std::string expected = first;
    for (int index = 0; index < accepted; ++index)
        expected += small;
    EXPECT_EQ(readExactly(ends[0], expected.size()), expected);
    EXPECT_TRUE(writer.send(small, std::nullopt)) << "nothing waits once the child has read it all";
    ::close(ends[0]);
}

TEST(PipeWriter, ReportsAMessageTheChildCannotRead)
{
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    ::close(ends[0]);
    std::atomic<int> failures = 0;
    std::atomic<int> lastError = 0;
    {
        PipeWriter writer(ends[1], 1000, [&](std::optional<std::int64_t> tag, int error) {
            EXPECT_EQ(tag, 7);
            lastError = error;
            ++failures;
        });
        ASSERT_TRUE(writer.send("gone\n", 7));
        ASSERT_TRUE(waitUntil([&] { return failures == 1; }));
        EXPECT_EQ(lastError, EPIPE);
    }
    EXPECT_EQ(failures, 1);
}

} // namespace
} // namespace quorl
