#include "app/app_settings.h"

#include "core/files/state_file.h"
#include "core/json/decoding_error.h"

namespace quorl {
namespace {

std::string optionalText(const JSONValue &value, const std::string &path, std::string fallback)
{
    return value.isNull() ? fallback : decodeString(value, path);
}

bool optionalFlag(const JSONValue &value, const std::string &path, bool fallback)
{
    if (value.isNull())
        return fallback;
    if (value.kind() != JSONValue::Kind::boolean)
        throw DecodingError(DecodingError::Kind::typeMismatch, path, "Expected a boolean value but found another kind of value.");
    return value.boolean();
}

std::optional<AgentDefaults> take(AppSettings::Agents &agents, const std::string &key)
{
    const auto found = agents.find(key);
    if (found == agents.end())
        return std::nullopt;
    AgentDefaults value = found->second;
    agents.erase(found);
    return value;
}

void fill(AppSettings::Agents &agents, std::string_view key, const std::optional<AgentDefaults> &value)
{
    if (value)
        agents.try_emplace(std::string(key), *value);
}

} // namespace

JSONValue AgentDefaults::encode() const
{
    return JSONValue::makeObject({{"model", model}, {"effort", effort}, {"permissions", permissions}});
}

AgentDefaults AgentDefaults::decode(const JSONValue &value, const std::string &codingPath)
{
    if (!value.isObject())
        throw DecodingError(DecodingError::Kind::typeMismatch, codingPath, "Expected an object but found another kind of value.");
    AgentDefaults defaults;
    defaults.model = optionalText(value["model"], codingPathAppending(codingPath, "model"), "");
    defaults.effort = optionalText(value["effort"], codingPathAppending(codingPath, "effort"), "");
    defaults.permissions = optionalText(value["permissions"], codingPathAppending(codingPath, "permissions"),
                                        "bypassPermissions");
    return defaults;
}

AppSettings::Agents AppSettings::renamingRoles(Agents agents)
{
    const auto spike = take(agents, "spike");
    const auto plannerCoordinator = take(agents, "planner_coordinator");
    const auto reviewer = take(agents, "reviewer");
    fill(agents, "planner", plannerCoordinator ? plannerCoordinator : spike);
    fill(agents, "coordinator", plannerCoordinator);
    fill(agents, "pattern_checker", reviewer);
    return agents;
}

JSONValue AppSettings::encode() const
{
    JSONValue roles = JSONValue::makeObject();
    for (const auto &[key, value] : agents)
        roles.set(key, value.encode());
    JSONValue document = JSONValue::makeObject({
        {"agents", roles},
        {"notifyWhenNeeded", notifyWhenNeeded},
        {"showInMenuBar", showInMenuBar},
        {"useDictelForDictation", useDictelForDictation},
        {"switchClaudeAccountOnLimit", switchClaudeAccountOnLimit},
        {"showProjectPanel", showProjectPanel},
        {"projectPanelPosition", rawValue(projectPanelPosition)},
    });
    if (projectPanelDisplay)
        document.set("projectPanelDisplay", *projectPanelDisplay);
    return document;
}

AppSettings AppSettings::decode(const JSONValue &value)
{
    if (!value.isObject())
        throw DecodingError(DecodingError::Kind::typeMismatch, "", "Expected an object but found another kind of value.");
    AppSettings settings;
    const JSONValue &roles = value["agents"];
    if (!roles.isNull()) {
        const JSONValue::Object *members = roles.objectMembers();
        if (!members)
            throw DecodingError(DecodingError::Kind::typeMismatch, "agents", "Expected an object but found another kind of value.");
        Agents agents;
        for (const auto &[key, entry] : *members)
            agents[key] = AgentDefaults::decode(entry, codingPathAppending("agents", key));
        settings.agents = renamingRoles(std::move(agents));
    }
    settings.notifyWhenNeeded = optionalFlag(value["notifyWhenNeeded"], "notifyWhenNeeded", true);
    settings.showInMenuBar = optionalFlag(value["showInMenuBar"], "showInMenuBar", true);
    settings.useDictelForDictation = optionalFlag(value["useDictelForDictation"], "useDictelForDictation", true);
    settings.switchClaudeAccountOnLimit =
        optionalFlag(value["switchClaudeAccountOnLimit"], "switchClaudeAccountOnLimit", true);
    settings.showProjectPanel = optionalFlag(value["showProjectPanel"], "showProjectPanel", false);
    if (!value["projectPanelPosition"].isNull()) {
        const std::string text = decodeString(value["projectPanelPosition"], "projectPanelPosition");
        const auto position = projectPanelPositionFromRawValue(text);
        if (!position)
            throw DecodingError(DecodingError::Kind::dataCorrupted, "projectPanelPosition",
                                "\"" + text + "\" is not a panel position.");
        settings.projectPanelPosition = *position;
    }
    if (!value["projectPanelDisplay"].isNull())
        settings.projectPanelDisplay = decodeString(value["projectPanelDisplay"], "projectPanelDisplay");
    return settings;
}

AppSettings AppSettings::read(const std::filesystem::path &directory)
{
    const auto text = readStateFile(directory / fileName);
    if (!text)
        return {};
    return decode(JSONValue::decode(*text));
}

void AppSettings::write(const std::filesystem::path &directory) const
{
    writeStateFile(directory / fileName, prettyStateJSON(encode()));
}

AgentDefaults AppSettings::defaults(ConversationRole role) const
{
    const auto found = agents.find(std::string(rawValue(role)));
    return found == agents.end() ? AgentDefaults{} : found->second;
}

void AppSettings::set(const AgentDefaults &value, ConversationRole role)
{
    const std::string key(rawValue(role));
    if (value == AgentDefaults{})
        agents.erase(key);
    else
        agents[key] = value;
}

} // namespace quorl
