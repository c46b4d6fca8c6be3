#include "core/pipe_writer.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace quorl {
namespace {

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

} // namespace

PipeWriter::PipeWriter(int fd, FailureHandler onFailure)
    : m_fd(fd), m_wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), m_onFailure(std::move(onFailure))
{
    fcntl(m_fd, F_SETFL, fcntl(m_fd, F_GETFL) | O_NONBLOCK);
    m_thread = std::thread([this] { run(); });
}

PipeWriter::~PipeWriter()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_ready.notify_one();
    const std::uint64_t one = 1;
    [[maybe_unused]] auto ignored = ::write(m_wake, &one, sizeof one);
    m_thread.join();
    ::close(m_fd);
    ::close(m_wake);
}

void PipeWriter::send(std::string bytes, std::optional<std::int64_t> tag)
{
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(Message{std::move(bytes), tag});
    }
    m_ready.notify_one();
}

void PipeWriter::run()
{
    blockBrokenPipeSignal();
    for (;;) {
        Message message;
        {
            std::unique_lock lock(m_mutex);
            m_ready.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_stopping)
                return;
            message = std::move(m_queue.front());
            m_queue.pop_front();
        }
        int error = 0;
        const Outcome outcome = writeWhole(message.bytes, error);
        if (outcome == Outcome::stopped)
            return;
        if (outcome == Outcome::failed && m_onFailure)
            m_onFailure(message.tag, error);
    }
}

PipeWriter::Outcome PipeWriter::writeWhole(const std::string &bytes, int &error)
{
    std::size_t offset = 0;
    while (offset < bytes.size()) {
        const ssize_t written = ::write(m_fd, bytes.data() + offset, bytes.size() - offset);
        if (written > 0) {
            offset += static_cast<std::size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && errno == EAGAIN) {
            if (!waitUntilWritable())
                return Outcome::stopped;
            continue;
        }
        error = written < 0 ? errno : EIO;
        discardBrokenPipeSignal();
        return Outcome::failed;
    }
    return Outcome::written;
}

// False when the writer was told to stop while waiting.
bool PipeWriter::waitUntilWritable()
{
    pollfd fds[2] = {{m_fd, POLLOUT, 0}, {m_wake, POLLIN, 0}};
    while (::poll(fds, 2, -1) < 0 && errno == EINTR) {
    }
    return (fds[1].revents & POLLIN) == 0;
}

} // namespace quorl
