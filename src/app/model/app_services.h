#pragma once

#include "app/model/pattern_count.h"
#include "app/new_project_folder.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

class AgentClient;
class ApplicationCatalog;
class BrowserDesktop;
class ChildProcessRegistry;
class Clock;
class DesktopNotifications;
class DesktopPresence;
class FileWatching;
class GovernanceLibrary;
class GovernanceUpdates;
class LifecycleWiring;
class NotificationHub;
class SystemActivity;

// What the application model is given from outside: the platform, the
// process's own environment and the neighbours that are built elsewhere.
// Everything referenced must outlive every model.
struct AppServices {
    AppServices(Clock &clock, AgentClient &agentClient, NotificationHub &hub, SystemActivity &systemActivity,
                FileWatching &fileWatching)
        : clock(clock), agentClient(agentClient), hub(hub), systemActivity(systemActivity), fileWatching(fileWatching)
    {
    }

    Clock &clock;
    AgentClient &agentClient;
    NotificationHub &hub;
    SystemActivity &systemActivity;
    FileWatching &fileWatching;
    // Builds each record's engine and queue; none leaves a record without.
    LifecycleWiring *lifecycle = nullptr;
    ChildProcessRegistry *childProcesses = nullptr;
    // Finds and opens the add-ons; none finds none.
    ApplicationCatalog *applications = nullptr;
    // Opens links with the desktop's default handler and shows the alert of
    // a failed opening; none opens no link without a chosen browser.
    BrowserDesktop *browserDesktop = nullptr;
    std::map<std::string, std::string> environment;
    std::vector<std::string> arguments;
    std::filesystem::path home;
    // Gives the signed-in registry user's pattern count; none answers none.
    PatternCount patternCount;
    // Asks the person for a project folder; none when nothing was chosen.
    std::function<std::optional<std::filesystem::path>()> chooseFolder;
    // Asks for the folder of a new project, where folders can be made; none
    // when nothing was chosen.
    std::function<std::optional<std::filesystem::path>(const NewProjectFolderRequest &)> chooseNewProjectFolder;
    // Asks whether a new project goes into a folder that is not empty;
    // true for "Create Here". None creates nowhere that is not empty.
    std::function<bool(const NewProjectFolder::Warning &)> confirmNewProjectFolder;
    // The desktop's notifications and the application's badge, attention
    // and activation; none shows nothing there.
    DesktopNotifications *notifications = nullptr;
    DesktopPresence *presence = nullptr;
    // The projects' patterns and principles and the matcher over them;
    // none reads no library.
    std::shared_ptr<GovernanceLibrary> governance;
    // The one record of the program's own library changes: the README
    // table's rewrites and their failures, and the saved and moved
    // announcements; none rewrites no README.
    std::shared_ptr<GovernanceUpdates> governanceUpdates;
    // Whether the Claude program refuses Full access: it does so when it
    // runs as root outside a sandbox it is told of.
    bool claudeRefusesFullAccess = false;

    // $XDG_DATA_HOME when it is an absolute path, else ".local/share" in the
    // home folder.
    std::filesystem::path dataHome() const;
};

} // namespace quorl
