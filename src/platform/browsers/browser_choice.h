#pragma once

#include <optional>
#include <string>

namespace quorl {

// A chosen browser and, optionally, one of its profiles by the profile's
// id. No choice at all means the desktop's default handler. Records keep
// the two parts as separate fields; a choice lives in memory only.
struct BrowserChoice {
    // A desktop-file id, or the macOS bundle id of a record made on a Mac.
    std::string bundleID;
    // Absent: no particular profile, which differs from an empty one.
    std::optional<std::string> profile;

    friend bool operator==(const BrowserChoice &, const BrowserChoice &) = default;
};

} // namespace quorl
