#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

// Where the desktop keeps what browser discovery and opening read: the
// home and configuration folders, the application folders and the MIME
// default lists, each in its order of precedence.
struct BrowserPlaces {
    std::filesystem::path home;
    // $XDG_CONFIG_HOME, else ".config" in the home folder.
    std::filesystem::path configHome;
    std::vector<std::filesystem::path> applicationFolders;
    std::vector<std::filesystem::path> mimeAppsLists;
    // The running application's own entry, never listed as a browser.
    std::optional<std::string> ownDesktopID;

    // From the XDG variables of `environment`. Without $XDG_DATA_DIRS the
    // Flatpak and Snap application folders follow the system's, as their
    // login scripts would have added them.
    static BrowserPlaces of(const std::map<std::string, std::string> &environment, const std::filesystem::path &home,
                            std::optional<std::string> ownDesktopID);
};

} // namespace quorl
