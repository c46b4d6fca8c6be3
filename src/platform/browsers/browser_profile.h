#pragma once

#include "core/quorl_error.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

// One profile of one browser. `id` is what the browser is given to open
// that profile (a Chromium profile directory, a Firefox-family profile
// name); `name` is what the person sees. Lists tell profiles apart by `id`.
struct BrowserProfile {
    std::string id;
    std::string name;

    friend bool operator==(const BrowserProfile &, const BrowserProfile &) = default;
};

// The failure of opening a link, one finished sentence. No system settings
// pane lifts a browser's refusal on Linux, so it never points to one.
class BrowserOpenError : public QuorlError {
public:
    using QuorlError::QuorlError;
};

// How a browser keeps its profiles: the Chromium family in the "Local
// State" file of its store folder, the Firefox family in "profiles.ini";
// any other browser has none the application can choose.
struct BrowserFamily {
    enum class Kind { chromium, firefox, plain };

    Kind kind = Kind::plain;
    // Empty for a plain browser.
    std::filesystem::path store;

    friend bool operator==(const BrowserFamily &, const BrowserFamily &) = default;
};

// One browser found among the desktop entries.
struct InstalledBrowser {
    // The desktop-file id, "firefox.desktop" or "org.mozilla.firefox.desktop".
    std::string bundleID;
    // The entry's Name.
    std::string name;
    // The desktop entry file.
    std::filesystem::path app;
    BrowserFamily family;
    std::vector<BrowserProfile> profiles;
    // Why the profiles could not be read, a phrase without a full stop.
    std::optional<std::string> profilesIssue;
    // A Chromium- or Firefox-family browser whose store was not read
    // because the person has not asked to see its profiles.
    bool profilesUnread = false;

    friend bool operator==(const InstalledBrowser &, const InstalledBrowser &) = default;
};

} // namespace quorl
