#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quorl {

// Owns the write end of a child's input pipe and writes whole messages to it
// on a thread of its own, in the order they were sent, so a child that stops
// reading never blocks the caller. Writing to a child that has gone fails
// the message instead of raising SIGPIPE.
class PipeWriter {
public:
    // Called on the writer thread with the tag of a message that could not
    // be written and the system's error number; never once the writer is
    // destroyed.
    using FailureHandler = std::function<void(std::optional<std::int64_t> tag, int error)>;

    // `limit` is what may wait behind the message being written before
    // the writer refuses more.
    PipeWriter(int fd, std::size_t limit, FailureHandler onFailure);
    // Stops at once without waiting for the child: later messages are
    // dropped, but the one being written is finished on the writer thread
    // before the pipe closes, so the child never reads half a line. A child
    // that no longer reads holds that thread until it ends.
    ~PipeWriter();

    PipeWriter(const PipeWriter &) = delete;
    PipeWriter &operator=(const PipeWriter &) = delete;

    // Queues the message; false, and nothing queued, once more than the
    // limit waits unwritten.
    [[nodiscard]] bool send(std::string bytes, std::optional<std::int64_t> tag);

private:
    struct State;

    std::shared_ptr<State> m_state;
};

} // namespace quorl
