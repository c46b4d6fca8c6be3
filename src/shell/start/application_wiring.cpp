#include "shell/start/application_wiring.h"

#include "app/model/app_model.h"
#include "app/model/app_services.h"
#include "app/workspace_child_processes.h"
#include "core/rpc/rpc_process.h"
#include "governance/governance_project_library.h"
#include "governance/governance_updates.h"
#include "lifecycle/engine/engine_wiring.h"
#include "platform/desktop/desktop_entry_catalog.h"

#include <unistd.h>

namespace quorl {

ApplicationWiring::ApplicationWiring(Platform platform, std::map<std::string, std::string> environment,
                                     AgentResources resources, std::vector<std::string> arguments)
    : m_agentClient(environment, resources)
{
    m_services = std::make_shared<AppServices>(platform.clock, m_agentClient, m_hub, platform.systemActivity,
                                               platform.fileWatching);
    m_services->home = environment.contains("HOME") ? environment.at("HOME") : std::string("/");
    m_services->environment = std::move(environment);
    m_services->arguments = std::move(arguments);
    m_applications = std::make_unique<DesktopEntryCatalog>(
        std::map<std::string, std::filesystem::path>{},
        DesktopEntryCatalog::standardFolders(m_services->environment, m_services->home));
    m_services->applications = m_applications.get();
    m_childProcesses = std::make_unique<WorkspaceChildProcesses>();
    m_services->childProcesses = m_childProcesses.get();
    m_lifecycle = std::make_unique<EngineWiring>();
    m_services->lifecycle = m_lifecycle.get();
    // Told of a sandbox, the Claude program takes Full access as root too.
    m_services->claudeRefusesFullAccess = ::geteuid() == 0 && !m_services->environment.contains("IS_SANDBOX");
    m_services->notifications = platform.notifications;
    m_services->presence = platform.presence;
    GovernanceMatcherSetup matcher;
    if (resources.packaged && std::filesystem::exists(*resources.packaged))
        matcher.resources = resources.packaged;
    if (resources.programs && std::filesystem::exists(*resources.programs))
        matcher.programs = resources.programs;
    matcher.developmentResources = resources.development;
    matcher.environment = m_services->environment;
    m_services->governance = std::make_shared<GovernanceProjectLibrary>(std::move(matcher));
    m_services->governanceUpdates = std::make_shared<GovernanceUpdates>(m_hub);
}

// The root goes before the connections it talks through, and those before
// the parts every engine shares.
ApplicationWiring::~ApplicationWiring()
{
    m_root.reset();
    m_claude.reset();
    m_codex.reset();
}

std::filesystem::path ApplicationWiring::stateDirectory() const
{
    const auto variable = m_services->environment.find(AppModel::stateDirectoryVariable);
    return variable != m_services->environment.end() ? std::filesystem::path(variable->second)
                                                     : AppModel::defaultStateDirectory(*m_services);
}

AppModel &ApplicationWiring::makeRoot()
{
    m_codex = std::make_unique<RPCProcess>(m_services->clock);
    m_claude = std::make_unique<RPCProcess>(m_services->clock);
    m_root = std::make_unique<AppModel>(*m_codex, *m_claude, m_services, std::nullopt, true, true, true, std::nullopt);
    return *m_root;
}

} // namespace quorl
