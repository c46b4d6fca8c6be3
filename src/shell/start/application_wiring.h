#pragma once

#include "app/agents/agent_connections.h"
#include "core/notification_hub.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quorl {

class AppModel;
struct AppServices;
class Clock;
class DesktopEntryCatalog;
class DesktopNotifications;
class DesktopPresence;
class EngineWiring;
class FileWatching;
class RPCProcess;
class SystemActivity;
class WorkspaceChildProcesses;

// The application's working parts as a start builds them, without its
// windows: the agent client and its two connections, the services, the
// add-on catalogue, the child process registry, the engines' and queues'
// wiring, and the root model over them. The program and the tests that
// run the whole lifecycle build it alike; what the desktop gives (its
// clock, activity, file watching, notifications) comes from the caller.
class ApplicationWiring {
public:
    struct Platform {
        Clock &clock;
        SystemActivity &systemActivity;
        FileWatching &fileWatching;
        DesktopNotifications *notifications = nullptr;
        DesktopPresence *presence = nullptr;
    };

    ApplicationWiring(Platform platform, std::map<std::string, std::string> environment, AgentResources resources,
                      std::vector<std::string> arguments);
    ~ApplicationWiring();
    ApplicationWiring(const ApplicationWiring &) = delete;
    ApplicationWiring &operator=(const ApplicationWiring &) = delete;

    // The state folder the root will take: the environment's choice, else
    // the default one.
    std::filesystem::path stateDirectory() const;
    // The services before the root exists, for what the caller adds (the
    // folder chooser).
    AppServices &services() const { return *m_services; }
    NotificationHub &hub() { return m_hub; }
    // Builds the root model, once; its connections start on first use.
    AppModel &makeRoot();
    AppModel &root() const { return *m_root; }

private:
    AgentConnections m_agentClient;
    NotificationHub m_hub;
    std::shared_ptr<AppServices> m_services;
    std::unique_ptr<DesktopEntryCatalog> m_applications;
    std::unique_ptr<WorkspaceChildProcesses> m_childProcesses;
    std::unique_ptr<EngineWiring> m_lifecycle;
    std::unique_ptr<RPCProcess> m_codex;
    std::unique_ptr<RPCProcess> m_claude;
    std::unique_ptr<AppModel> m_root;
};

} // namespace quorl
