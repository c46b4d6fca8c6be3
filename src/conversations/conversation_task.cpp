#include "conversations/conversation_task.h"

#include "core/json/json_value.h"

namespace quorl {

namespace {

// Codex spells the running state in camel case where Claude writes
// "in_progress"; each back-end's word is the only one it accepts.
std::optional<ConversationTask::Status> codexStatus(std::string_view word)
{
    using Status = ConversationTask::Status;
    if (word == "pending")
        return Status::pending;
    if (word == "inProgress")
        return Status::inProgress;
    if (word == "completed")
        return Status::completed;
    return std::nullopt;
}

} // namespace

const std::string &ConversationTask::displayText() const
{
    if (status == Status::inProgress && activeForm && !activeForm->empty())
        return *activeForm;
    return content;
}

std::string_view rawValue(ConversationTask::Status status)
{
    switch (status) {
    case ConversationTask::Status::pending:
        return "pending";
    case ConversationTask::Status::inProgress:
        return "in_progress";
    case ConversationTask::Status::completed:
        break;
    }
    return "completed";
}

std::optional<ConversationTask::Status> conversationTaskStatusFromRawValue(std::string_view text)
{
    for (auto status : {ConversationTask::Status::pending, ConversationTask::Status::inProgress,
                        ConversationTask::Status::completed})
        if (rawValue(status) == text)
            return status;
    return std::nullopt;
}

std::optional<std::vector<ConversationTask>> ConversationTask::parse(const JSONValue &todos)
{
    if (todos.kind() != JSONValue::Kind::array)
        return std::nullopt;
    std::vector<ConversationTask> tasks;
    for (const JSONValue &element : todos.array()) {
        auto content = element["content"].string();
        const auto statusText = element["status"].string();
        const auto status = statusText ? conversationTaskStatusFromRawValue(*statusText) : std::nullopt;
        if (!content || !status)
            return std::nullopt;
        tasks.push_back({std::move(*content), *status, element["activeForm"].string()});
    }
    return tasks;
}

std::optional<std::vector<ConversationTask>> ConversationTask::codexPlan(const JSONValue &plan)
{
    if (plan.kind() != JSONValue::Kind::array)
        return std::nullopt;
    std::vector<ConversationTask> steps;
    for (const JSONValue &element : plan.array()) {
        auto step = element["step"].string();
        const auto status = element["status"].string();
        if (!step || !status)
            return std::nullopt;
        const auto known = codexStatus(*status);
        if (!known)
            return std::nullopt;
        steps.push_back({std::move(*step), *known, std::nullopt});
    }
    return steps;
}

} // namespace quorl
