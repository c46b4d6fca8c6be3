#include "app/app_settings.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "platform/browsers/application_catalog.h"
#include "project/project_credentials.h"

namespace quorl {

void AppModel::refreshAddOns()
{
    if (!m_services->applications)
        return;
    AddOnStates detected = AddOns::detect(*m_services->applications, std::nullopt);
    if (detected != m_shared->addOns())
        m_shared->setAddOns(std::move(detected));
}

AddOnState AppModel::addOnState(AddOn::ID id) const
{
    const auto &states = m_shared->addOns();
    const auto found = states.find(id);
    return found == states.end() ? AddOnState::absent() : found->second;
}

std::optional<std::filesystem::path> AppModel::dictelRecordApp() const
{
    const AddOnState state = addOnState(AddOn::ID::dictel);
    if (!settings().useDictelForDictation || !DictelDictation::advertisesRecordScheme(state))
        return std::nullopt;
    return state.appURL;
}

bool AppModel::recordDictation()
{
    if (!dictelRecordApp())
        return false;
    if (m_services->applications)
        m_services->applications->openLink(installedApplication(addOnState(AddOn::ID::dictel)),
                                           DictelDictation::recordURL);
    return true;
}

JSONValue AppModel::addOnMCPServers() const
{
    std::optional<std::vector<AgentCredentialSource>> sources;
    if (m_project)
        sources = ProjectCredentials::load(*m_project);
    const auto served = ProjectCredentials::served(sources);
    JSONValue servers = JSONValue::makeObject();
    if (served.contains(AgentCredentialSource::Kind::keyhold))
        if (const AddOnState keyhold = addOnState(AddOn::ID::keyhold); keyhold.appURL)
            servers.set("keyhold", Keyhold::mcpServer(keyhold));
    if (served.contains(AgentCredentialSource::Kind::onePassword)) {
        const auto path = m_services->environment.find("PATH");
        const auto binary = OnePassword::mcpBinary(
            m_services->home, path == m_services->environment.end() ? std::nullopt : std::optional(path->second));
        if (binary)
            servers.set("1password", OnePassword::mcpServer(*binary));
    }
    return servers;
}

} // namespace quorl
