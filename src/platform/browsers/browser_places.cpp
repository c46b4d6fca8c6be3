#include "platform/browsers/browser_places.h"

#include "platform/desktop/desktop_entry_catalog.h"
#include "platform/desktop/user_base_folder.h"

#include <QString>

#include <algorithm>
#include <sstream>

namespace quorl {

namespace fs = std::filesystem;

namespace {

std::string variable(const std::map<std::string, std::string> &environment, const std::string &name)
{
    const auto found = environment.find(name);
    return found == environment.end() ? std::string() : found->second;
}

std::vector<std::string> split(const std::string &text)
{
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, ':'))
        if (!part.empty())
            parts.push_back(part);
    return parts;
}

void addOnce(std::vector<fs::path> &folders, const fs::path &folder)
{
    if (std::find(folders.begin(), folders.end(), folder) == folders.end())
        folders.push_back(folder);
}

} // namespace

BrowserPlaces BrowserPlaces::of(const std::map<std::string, std::string> &environment, const fs::path &home,
                                std::optional<std::string> ownDesktopID)
{
    BrowserPlaces places;
    places.home = home;
    places.ownDesktopID = std::move(ownDesktopID);
    places.configHome = userBaseFolder(environment, "XDG_CONFIG_HOME", home / ".config");
    places.applicationFolders = DesktopEntryCatalog::standardFolders(environment, home);
    if (variable(environment, "XDG_DATA_DIRS").empty()) {
        const fs::path userData = userBaseFolder(environment, "XDG_DATA_HOME", home / ".local" / "share");
        addOnce(places.applicationFolders, userData / "flatpak" / "exports" / "share" / "applications");
        addOnce(places.applicationFolders, "/var/lib/flatpak/exports/share/applications");
        addOnce(places.applicationFolders, "/var/lib/snapd/desktop/applications");
    }

    // The desktop's own list comes before the shared one in each folder.
    std::vector<std::string> desktops;
    for (const std::string &desktop : split(variable(environment, "XDG_CURRENT_DESKTOP")))
        desktops.push_back(QString::fromStdString(desktop).toLower().toStdString());
    std::vector<fs::path> configFolders{places.configHome};
    const std::string configDirs = variable(environment, "XDG_CONFIG_DIRS");
    for (const std::string &dir : split(configDirs.empty() ? std::string("/etc/xdg") : configDirs))
        configFolders.emplace_back(dir);
    for (const fs::path &folder : places.applicationFolders)
        configFolders.push_back(folder);
    for (const fs::path &folder : configFolders) {
        for (const std::string &desktop : desktops)
            places.mimeAppsLists.push_back(folder / (desktop + "-mimeapps.list"));
        places.mimeAppsLists.push_back(folder / "mimeapps.list");
    }
    return places;
}

} // namespace quorl
