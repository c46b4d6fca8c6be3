#include "core/system_log.h"

#include <syslog.h>

namespace quorl {

void writeSystemLog(SystemLogLevel level, std::string_view category, const std::string &message)
{
    const int priority = LOG_USER | (level == SystemLogLevel::error ? LOG_ERR : LOG_NOTICE);
    // The text is passed as an argument, never as the format, so a path or
    // reason holding '%' is logged as it is.
    syslog(priority, "%.*s: %s", static_cast<int>(category.size()), category.data(), message.c_str());
}

} // namespace quorl
