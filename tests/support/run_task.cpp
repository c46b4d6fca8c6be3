#include "support/run_task.h"

#include <exception>

namespace quorl::testing {

void runTask(QCoro::Task<void> task)
{
    std::exception_ptr error;
    auto wrapper = [&]() -> QCoro::Task<void> {
        try {
            co_await std::move(task);
        } catch (...) {
            error = std::current_exception();
        }
    };
    QCoro::waitFor(wrapper());
    if (error)
        std::rethrow_exception(error);
}

} // namespace quorl::testing
