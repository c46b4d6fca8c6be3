#include "conversations/conversation_permissions.h"

#include "core/quorl_error.h"

namespace quorl {

ConversationPermissions::CodexPolicy::CodexPolicy(std::string_view mode, const std::string &project)
{
    if (mode == "bypassPermissions") {
        approvalPolicy = "never";
        sandbox = "danger-full-access";
        sandboxPolicy = JSONValue::makeObject({{"type", "dangerFullAccess"}});
    } else if (mode == "plan") {
        approvalPolicy = "untrusted";
        sandbox = "read-only";
        sandboxPolicy = JSONValue::makeObject({{"type", "readOnly"}, {"networkAccess", false}});
    } else if (mode == "default") {
        approvalPolicy = "untrusted";
        sandbox = "workspace-write";
        sandboxPolicy = JSONValue::makeObject({{"type", "workspaceWrite"},
                                               {"writableRoots", JSONValue::makeArray({project})},
                                               {"networkAccess", false},
                                               {"excludeTmpdirEnvVar", false},
                                               {"excludeSlashTmp", false}});
    } else {
        throw QuorlError("Unsupported Codex access mode: " + std::string(mode));
    }
}

} // namespace quorl
