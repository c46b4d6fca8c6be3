#pragma once

#include "platform/browsers/browser_profile.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorl {

struct BrowserPlaces;

// What one discovery found: the browsers in display order, the desktop id
// of the system's default browser, and the Name of every desktop entry by
// id, so a choice naming an application that is not a browser still has
// its name.
struct BrowserScan {
    std::vector<InstalledBrowser> browsers;
    std::optional<std::string> defaultBrowser;
    std::map<std::string, std::string> entryNames;

    friend bool operator==(const BrowserScan &, const BrowserScan &) = default;
};

// A browser is a desktop entry whose MimeType lists both
// "x-scheme-handler/https" and "text/html". Entries marked Hidden, our own
// entry and later entries of an id already taken are left out. Profiles
// are read only for the ids in `reading`; each browser's reading problem
// lands in its own profilesIssue. Reads files: never on the main thread.
BrowserScan discoverBrowsers(const std::set<std::string> &reading, const BrowserPlaces &places);

// The desktop id that the MIME default lists name first for the type and
// that has an entry, or none.
std::optional<std::string> defaultApplication(const std::string &mimeType, const BrowserPlaces &places);

// The file manager's order of names: letter case ignored, runs of digits
// compared by their value.
bool naturallyBefore(const std::string &left, const std::string &right);

} // namespace quorl
