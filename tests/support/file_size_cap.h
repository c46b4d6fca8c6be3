#pragma once

#include <csignal>
#include <cstdint>

#include <sys/resource.h>

namespace quorl::testing {

// A disk that fills up, without a mount or root: while it stands, a write
// that would carry any file of this process past `bytes` is cut short where
// the limit falls and the next one fails with EFBIG, as a full disk cuts
// and fails them with ENOSPC. The signal such a write raises is ignored, so
// the write fails instead of ending the test.
class FileSizeCap {
public:
    explicit FileSizeCap(std::uintmax_t bytes) : m_signal(std::signal(SIGXFSZ, SIG_IGN))
    {
        ::getrlimit(RLIMIT_FSIZE, &m_kept);
        rlimit capped = m_kept;
        capped.rlim_cur = rlim_t(bytes);
        m_set = ::setrlimit(RLIMIT_FSIZE, &capped) == 0;
    }
    ~FileSizeCap() { lift(); }
    FileSizeCap(const FileSizeCap &) = delete;
    FileSizeCap &operator=(const FileSizeCap &) = delete;

    bool set() const { return m_set; }
    // Space comes back.
    void lift()
    {
        if (!m_set)
            return;
        ::setrlimit(RLIMIT_FSIZE, &m_kept);
        std::signal(SIGXFSZ, m_signal);
        m_set = false;
    }

private:
    void (*m_signal)(int);
    rlimit m_kept{};
    bool m_set = false;
};

} // namespace quorl::testing
