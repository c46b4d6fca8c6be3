#include "conversations/conversation_task.h"

#include "core/json_value.h"

namespace quorl {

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

} // namespace quorl
