#pragma once

#include <QSemaphore>
#include <QThreadPool>

namespace quorl::testing {

// Holds the shared pool to one thread and takes that thread until released,
// so what a part sent off the main thread lands when the test says and not
// before. The pool's size comes back once everything queued has run. Qt's
// raster engine fills large areas on the same pool and waits for them: a
// shown window must not paint while it holds (its updates off).
class PoolHold {
public:
    PoolHold() : m_saved(QThreadPool::globalInstance()->maxThreadCount())
    {
        QThreadPool::globalInstance()->setMaxThreadCount(1);
        QThreadPool::globalInstance()->start([this] { m_gate.acquire(); });
    }
    ~PoolHold()
    {
        release();
        QThreadPool::globalInstance()->waitForDone();
        QThreadPool::globalInstance()->setMaxThreadCount(m_saved);
    }
    PoolHold(const PoolHold &) = delete;
    PoolHold &operator=(const PoolHold &) = delete;

    void release()
    {
        if (!m_released)
            m_gate.release();
        m_released = true;
    }

private:
    int m_saved;
    QSemaphore m_gate;
    bool m_released = false;
};

} // namespace quorl::testing
