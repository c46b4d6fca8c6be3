#pragma once

#include <optional>
#include <string>

class QString;

namespace quorl {

class AppLog;

// The application log's latest line behind a conversation's error, as a
// person reads it: its time and its message. A conversation's failures are
// logged as what happened, the conversation's title in brackets, then what
// the agent said; the line is the one whose last words the error shows.
// None when this run's log holds no such line.
std::optional<QString> loggedLineOfError(const AppLog &log, const std::string &error);

} // namespace quorl
