#include "lifecycle/engine/snapshot/pool_shared_run.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

namespace quorl {

namespace {

// What the caller and its helpers share. A helper that starts after every
// run is taken finds none left and never touches the work, which may be
// gone by then; the state itself lives as long as the last helper.
struct SharedRun {
    const std::function<void(std::size_t)> *work = nullptr;
    std::size_t count = 0;
    std::size_t grain = 1;
    std::size_t runs = 0;
    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    std::condition_variable finished;
    std::size_t done = 0;
    // Of each run, the error that stopped it.
    std::vector<std::exception_ptr> errors;

    void takeRuns()
    {
        for (std::size_t run = next.fetch_add(1); run < runs; run = next.fetch_add(1)) {
            std::exception_ptr error;
            try {
                const std::size_t end = std::min(count, (run + 1) * grain);
                for (std::size_t index = run * grain; index < end; ++index)
                    (*work)(index);
            } catch (...) {
                error = std::current_exception();
            }
            const std::lock_guard lock(mutex);
            errors[run] = error;
            if (++done == runs)
                finished.notify_all();
        }
    }
};

} // namespace

void runSharedWithPool(std::size_t count, std::size_t grain, const std::function<void(std::size_t)> &work)
{
    runSharedWithPool([] {}, count, grain, work);
}

void runSharedWithPool(const std::function<void()> &first, std::size_t count, std::size_t grain,
                       const std::function<void(std::size_t)> &work)
{
    if (count == 0) {
        first();
        return;
    }
    auto shared = std::make_shared<SharedRun>();
    shared->work = &work;
    shared->count = count;
    shared->grain = std::max<std::size_t>(grain, 1);
    shared->runs = (count + shared->grain - 1) / shared->grain;
    shared->errors.resize(shared->runs);
    // The calling thread is busy too: one helper fewer than the cores.
    const std::size_t helpers
        = std::min(shared->runs - 1, std::size_t(std::max(QThread::idealThreadCount() - 1, 0)));
    for (std::size_t helper = 0; helper < helpers; ++helper)
        if (!QThreadPool::globalInstance()->tryStart([shared] { shared->takeRuns(); }))
            break;
    std::exception_ptr firstError;
    try {
        first();
    } catch (...) {
        firstError = std::current_exception();
    }
    shared->takeRuns();
    std::unique_lock lock(shared->mutex);
    shared->finished.wait(lock, [&shared] { return shared->done == shared->runs; });
    if (firstError)
        std::rethrow_exception(firstError);
    for (const std::exception_ptr &error : shared->errors)
        if (error)
            std::rethrow_exception(error);
}

} // namespace quorl
