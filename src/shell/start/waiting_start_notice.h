#pragma once

#include <QMessageBox>

#include <functional>
#include <memory>
#include <string>

namespace quorl {

// The small window a later start shows while the Quorl already running on
// its state folder does not take its request: before it, the wait was said
// only on standard error, which a start from the desktop never shows.
// Closing it or pressing "Stop Waiting" calls `stop`.
std::unique_ptr<QMessageBox> showWaitingStartNotice(const std::string &sentence, std::function<void()> stop);

// The window that says why a start cannot follow what it was given, as it
// says on standard error; a start from the desktop never shows that.
std::unique_ptr<QMessageBox> startRefusal(const QString &sentence);

} // namespace quorl
