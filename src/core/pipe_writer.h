#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace quorl {

// Owns the write end of a child's input pipe and writes whole messages to it
// on a thread of its own, in the order they were sent, so a child that stops
// reading never blocks the caller. Writing to a child that has gone fails
// the message instead of raising SIGPIPE.
class PipeWriter {
public:
    // Called on the writer thread with the tag of a message that could not
    // be written and the system's error number.
    using FailureHandler = std::function<void(std::optional<std::int64_t> tag, int error)>;

    PipeWriter(int fd, FailureHandler onFailure);
    // Stops at once: a message in the middle of being written is cut off,
    // later ones are dropped, and the pipe is closed so the child reads end
    // of file. Never waits for the child.
    ~PipeWriter();

    PipeWriter(const PipeWriter &) = delete;
    PipeWriter &operator=(const PipeWriter &) = delete;

    void send(std::string bytes, std::optional<std::int64_t> tag);

private:
    struct Message {
        std::string bytes;
        std::optional<std::int64_t> tag;
    };
    enum class Outcome { written, failed, stopped };

    void run();
    Outcome writeWhole(const std::string &bytes, int &error);
    bool waitUntilWritable();

    int m_fd;
    int m_wake;
    FailureHandler m_onFailure;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<Message> m_queue;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace quorl
