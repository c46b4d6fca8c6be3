#pragma once

#include <QCoro/QCoroTask>

#include <memory>

namespace quorl {

class AppLog;

// Runs a main-thread task that nobody awaits. The task words its own
// failures into the state it changes; anything it still throws is recorded
// in the log, which the task keeps alive (without one, in the system log),
// and goes no further.
void startDetached(QCoro::Task<void> task, std::shared_ptr<AppLog> log = nullptr);

} // namespace quorl
