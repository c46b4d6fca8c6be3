#include "core/rpc/pipe_writer.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <ctime>
#include <deque>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace quorl {
namespace {

struct Message {
    std::string bytes;
    std::optional<std::int64_t> tag;
};

// SIGPIPE from a write is sent to the writing thread. Blocked here, it
// stays pending instead of ending the process, and is taken back after the
// failed write, whatever the process does with SIGPIPE elsewhere.
void blockBrokenPipeSignal()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void discardBrokenPipeSignal()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    const timespec none{0, 0};
    while (sigtimedwait(&set, nullptr, &none) == SIGPIPE) {
    }
}

// Zero when the whole message went out, else the system's error number.
int writeWhole(int fd, const std::string &bytes)
{
    std::size_t offset = 0;
    while (offset < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + offset, bytes.size() - offset);
        if (written > 0) {
            offset += static_cast<std::size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        const int error = written < 0 ? errno : EIO;
        discardBrokenPipeSignal();
        return error;
    }
    return 0;
}

} // namespace

// Shared with the writer thread, which outlives the writer while it finishes
// the message it is writing.
struct PipeWriter::State {
    int fd;
    FailureHandler onFailure;
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<Message> queue;
    // The bytes of the messages in `queue`.
    std::size_t queuedBytes = 0;
    std::size_t limit = 0;
    std::atomic<bool> stopping = false;
    // Held while the failure handler runs, so that once the destructor has
    // taken it, the handler neither runs nor will.
    std::mutex reporting;

    void run()
    {
        blockBrokenPipeSignal();
        for (;;) {
            Message message;
            {
                std::unique_lock lock(mutex);
                ready.wait(lock, [this] { return stopping || !queue.empty(); });
                if (stopping)
                    break;
                message = std::move(queue.front());
                queue.pop_front();
                queuedBytes -= message.bytes.size();
            }
            if (const int error = writeWhole(fd, message.bytes)) {
                std::lock_guard report(reporting);
                if (!stopping && onFailure)
                    onFailure(message.tag, error);
            }
        }
        ::close(fd);
    }
};

PipeWriter::PipeWriter(int fd, std::size_t limit, FailureHandler onFailure) : m_state(std::make_shared<State>())
{
    // Blocking writes: the thread has nothing else to do while the child
    // catches up.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    m_state->fd = fd;
    m_state->onFailure = std::move(onFailure);
    m_state->limit = limit;
    std::thread([state = m_state] { state->run(); }).detach();
}

PipeWriter::~PipeWriter()
{
    {
        std::lock_guard report(m_state->reporting);
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
        m_state->queue.clear();
        m_state->queuedBytes = 0;
    }
    m_state->ready.notify_one();
}

bool PipeWriter::send(std::string bytes, std::optional<std::int64_t> tag)
{
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->queuedBytes > m_state->limit)
            return false;
        m_state->queuedBytes += bytes.size();
        m_state->queue.push_back(Message{std::move(bytes), tag});
    }
    m_state->ready.notify_one();
    return true;
}

} // namespace quorl
