#pragma once

#include "platform/browsers/browser_profile.h"

#include <string>
#include <vector>

namespace quorl {

struct BrowserPlaces;

// The family of the browser with that desktop-file id, with its profile
// store folder worked out; ids are matched exactly, case included, and
// every id the table lacks is plain.
BrowserFamily browserFamily(const std::string &desktopID, const BrowserPlaces &places);

// Records made on a Mac name browsers by macOS bundle ids. The desktop ids
// of the same browser here (native, Flatpak, Snap), in the order they are
// tried; any other id stands for itself alone.
std::vector<std::string> desktopIDsFor(const std::string &bundleID);

} // namespace quorl
