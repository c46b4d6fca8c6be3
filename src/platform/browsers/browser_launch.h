#pragma once

#include <optional>
#include <string>

namespace quorl {

struct BrowserPlaces;

// Starts the chosen browser with the link, looking everything up afresh:
// the desktop entry of the id (a macOS id through the browser's desktop ids
// here), its family and, with a profile, the profile in the browser's own
// store. The entry's Exec words come first; a Chromium-family profile adds
// "--profile-directory=<profile>", a Firefox-family one "-P <profile>",
// and the link is the last argument. Every start is a new process without
// a shell; the browser's own single-instance handling decides where the
// link lands. A link without a scheme is refused, since it could be read
// as a switch. Throws BrowserOpenError with the sentence for the person.
// Reads files and starts a process: never on the main thread.
void openInBrowser(const std::string &link, const std::string &bundleID, const std::optional<std::string> &profile,
                   const BrowserPlaces &places);

} // namespace quorl
