#pragma once

#include "app/project_panel_position.h"
#include "core/conversations/conversation_role.h"
#include "core/json/json_value.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace quorl {

// The model, effort and permission mode a role's conversations start with;
// empty texts leave the agent's own default in force.
struct AgentDefaults {
    std::string model;
    std::string effort;
    std::string permissions = "bypassPermissions";

    bool operator==(const AgentDefaults &) const = default;

    JSONValue encode() const;
    static AgentDefaults decode(const JSONValue &value, const std::string &codingPath);
};

// The person's application-wide choices, the content of "settings.json".
struct AppSettings {
    using Agents = std::map<std::string, AgentDefaults>;

    // Only the roles that differ from the fallback; unknown keys read from
    // the file are kept and written back but never looked up.
    Agents agents;
    bool notifyWhenNeeded = true;
    bool showInMenuBar = true;
    bool useDictelForDictation = true;
    bool switchClaudeAccountOnLimit = true;
    bool showProjectPanel = false;
    ProjectPanelPosition projectPanelPosition = ProjectPanelPosition::topRight;
    std::optional<std::string> projectPanelDisplay;

    bool operator==(const AppSettings &) const = default;

    static constexpr const char *fileName = "settings.json";

    // The defaults when no file exists; throws when the file cannot be read
    // or does not decode, so nothing is repaired silently.
    static AppSettings read(const std::filesystem::path &directory);
    // Throws with the reason; the file is replaced atomically.
    void write(const std::filesystem::path &directory) const;

    AgentDefaults defaults(ConversationRole role) const;
    // A value equal to the fallback removes the role's entry.
    void set(const AgentDefaults &value, ConversationRole role);

    // Moves the entries of role keys older versions wrote to their present
    // keys, without overriding an entry already there.
    static Agents renamingRoles(Agents agents);

    JSONValue encode() const;
    static AppSettings decode(const JSONValue &value);
};

} // namespace quorl
