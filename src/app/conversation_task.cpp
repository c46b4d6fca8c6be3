#include "app/conversation_task.h"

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

} // namespace quorl
