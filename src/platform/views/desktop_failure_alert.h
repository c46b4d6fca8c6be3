#pragma once

#include <string>

class QUrl;

namespace quorl {

// The alert of something the desktop could not open, for the callers that
// show no failures of their own: the sentence names what and why. It does
// not hold up the caller, which has gone on long since.
void alertDesktopFailure(const std::string &sentence);

// Hands a link, file or folder to the desktop; when nothing opened it, says
// so in the alert above: "Quorl could not open …: " and the cause.
void openOnDesktopOrAlert(const QUrl &url);

} // namespace quorl
