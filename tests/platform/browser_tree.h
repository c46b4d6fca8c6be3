#pragma once

#include "platform/browsers/browser_places.h"

#include <QTemporaryDir>

#include <filesystem>
#include <string>
#include <vector>

namespace quorl::testing {

// A temporary desktop: a home folder, the user's and the system's
// application folders with Flatpak's and Snap's among them, MIME default
// lists, and browsers that are the fake program recording its arguments.
class BrowserTree {
public:
    BrowserTree();

    std::filesystem::path root() const { return m_root; }
    std::filesystem::path home() const { return m_root / "home"; }
    std::filesystem::path userApplications() const { return m_root / "data-home" / "applications"; }
    std::filesystem::path systemApplications() const { return m_root / "usr" / "share" / "applications"; }
    std::filesystem::path flatpakApplications() const { return m_root / "flatpak" / "exports" / "share" / "applications"; }
    std::filesystem::path snapApplications() const { return m_root / "snapd" / "desktop" / "applications"; }
    std::filesystem::path configHome() const { return m_root / "config"; }
    std::filesystem::path configDir() const { return m_root / "etc" / "xdg"; }
    std::filesystem::path recordFile() const { return m_root / "launches.jsonl"; }

    // With XDG_CURRENT_DESKTOP "GNOME" and "quorl.desktop" as our own entry.
    BrowserPlaces places() const;

    // A desktop entry; `body` follows "[Desktop Entry]".
    void entry(const std::filesystem::path &folder, const std::string &id, const std::string &body) const;
    // A browser entry whose Exec runs the fake browser; `exec` is what
    // follows the program on the Exec line.
    void browser(const std::filesystem::path &folder, const std::string &id, const std::string &name,
                 const std::string &exec = "%u") const;
    void file(const std::filesystem::path &path, const std::string &contents) const;

    // Each launch the fake browser recorded, its arguments in order.
    std::vector<std::vector<std::string>> launches() const;

private:
    QTemporaryDir m_directory;
    std::filesystem::path m_root;
};

} // namespace quorl::testing
