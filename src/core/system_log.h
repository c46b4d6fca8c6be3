#pragma once

#include <string>
#include <string_view>

namespace quorl {

enum class SystemLogLevel { standard, error };

// One line to the system log under `category`; nothing goes to the
// application's own log file.
void writeSystemLog(SystemLogLevel level, std::string_view category, const std::string &message);

} // namespace quorl
