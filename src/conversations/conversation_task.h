#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorl {

class JSONValue;

// One step of a plan checklist, from a Claude to-do call or a Codex plan.
struct ConversationTask {
    enum class Status { pending, inProgress, completed };

    std::string content;
    Status status = Status::pending;
    std::optional<std::string> activeForm;

    // The wording while the step runs, when the agent gave one.
    const std::string &displayText() const;

    bool operator==(const ConversationTask &) const = default;

    // The steps of a TodoWrite call's `todos`; none when it is not an array
    // or any element lacks a string content or a known status, so a list is
    // never shown with steps silently missing.
    static std::optional<std::vector<ConversationTask>> parse(const JSONValue &todos);
    // The steps of a Codex "turn/plan/updated" `plan`, by the same
    // whole-or-nothing rule; Codex writes "inProgress" and gives no active
    // form.
    static std::optional<std::vector<ConversationTask>> codexPlan(const JSONValue &plan);
};

std::string_view rawValue(ConversationTask::Status status);
std::optional<ConversationTask::Status> conversationTaskStatusFromRawValue(std::string_view text);

} // namespace quorl
