#include "app/detached_task.h"

#include "app/app_log.h"
#include "core/quorl_error.h"
#include "core/system_log.h"

namespace quorl {
namespace {

QCoro::Task<void> swallowing(QCoro::Task<void> task, std::shared_ptr<AppLog> log)
{
    try {
        co_await std::move(task);
    } catch (...) {
        const std::string line = "A background task failed: " + errorDescription(std::current_exception());
        if (log)
            log->record(line, LogCategory::app);
        else
            writeSystemLog(SystemLogLevel::error, rawValue(LogCategory::app), line);
    }
}

} // namespace

void startDetached(QCoro::Task<void> task, std::shared_ptr<AppLog> log)
{
    [[maybe_unused]] auto running = swallowing(std::move(task), std::move(log));
}

} // namespace quorl
