#include "app/detached_task.h"

namespace quorl {
namespace {

QCoro::Task<void> swallowing(QCoro::Task<void> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
    }
}

} // namespace

void startDetached(QCoro::Task<void> task)
{
    [[maybe_unused]] auto running = swallowing(std::move(task));
}

} // namespace quorl
