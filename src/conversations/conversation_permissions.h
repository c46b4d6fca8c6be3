#pragma once

#include "core/json/json_value.h"

#include <array>
#include <string>
#include <string_view>

namespace quorl {

// The permission modes a conversation can carry. The Claude bridge takes a
// mode as it is; Codex takes the approval policy and sandbox a mode stands
// for.
struct ConversationPermissions {
    struct Choice {
        std::string_view mode;
        std::string_view label;
    };

    // Every mode with the label a picker shows, in picker order.
    static constexpr std::array<Choice, 4> choices{{
        {"bypassPermissions", "Full access"},
        {"default", "Ask permission"},
        {"acceptEdits", "Auto-edit"},
        {"plan", "Plan"},
    }};

    // What Codex is told for a mode, in its thread requests (approval
    // policy and sandbox) and in "turn/start" (approval policy and sandbox
    // policy).
    struct CodexPolicy {
        std::string approvalPolicy;
        std::string sandbox;
        // Always an object.
        JSONValue sandboxPolicy;

        // `project` is the folder the same request sends as the thread's
        // working folder; only "default" writes into it. The mode is
        // matched exactly; "acceptEdits", which Codex has no equivalent
        // of, and every other text throw QuorlError.
        CodexPolicy(std::string_view mode, const std::string &project);

        bool operator==(const CodexPolicy &) const = default;
    };
};

} // namespace quorl
