#include "lifecycle/engine/conversation_targets.h"

#include "lifecycle/engine/tools/tool_arguments.h"
#include "record/types/epic.h"
#include "record/types/item.h"
#include "record/types/option_draft.h"
#include "record/queries/person_queries.h"
#include "record/project_store.h"
#include "record/types/role_conversation.h"
#include "record/vocabulary/text_trimming.h"

#include <vector>

namespace quorl {

namespace {

std::optional<QUuid> newestOpen(const std::vector<RoleConversation> &conversations, ConversationRole role)
{
    for (auto it = conversations.rbegin(); it != conversations.rend(); ++it)
        if (it->role == role && !it->closedAt)
            return it->id;
    return std::nullopt;
}

} // namespace

QCoro::Task<std::optional<QUuid>> workEpic(std::shared_ptr<ProjectStore> store, LifecycleCaller caller)
{
    if (!caller.about)
        co_return std::nullopt;
    switch (caller.about->kind) {
    case ConversationAboutKind::epic:
        co_return caller.about->id;
    case ConversationAboutKind::release:
        co_return std::nullopt;
    case ConversationAboutKind::item:
    case ConversationAboutKind::story:
        break;
    }
    const std::optional<Item> item = co_await store->fetch<Item>(caller.about->id);
    co_return item ? item->epicID : std::nullopt;
}

QCoro::Task<std::optional<QUuid>> epicCoordinator(std::shared_ptr<ProjectStore> store, Epic epic)
{
    if (epic.coordinatorConversationID)
        co_return epic.coordinatorConversationID;
    auto reading = store->perform([id = epic.id](StoreSession &session) { return conversationsAbout(session, id); });
    const std::vector<RoleConversation> about = co_await std::move(reading);
    co_return newestOpen(about, ConversationRole::coordinator);
}

QCoro::Task<std::optional<QUuid>> openProjectManager(std::shared_ptr<ProjectStore> store)
{
    auto reading = store->perform(
        [](StoreSession &session) { return conversationsOfRole(session, ConversationRole::projectManager); });
    const std::vector<RoleConversation> managers = co_await std::move(reading);
    co_return newestOpen(managers, ConversationRole::projectManager);
}

std::optional<std::string> trimmedArgument(const ToolArguments &arguments, std::string_view key)
{
    const std::optional<std::string> text = arguments.optionalText(key);
    if (!text)
        return std::nullopt;
    std::string trimmed = trimmedOfWhitespaceAndLineBreaks(*text);
    if (trimmed.empty())
        return std::nullopt;
    return trimmed;
}

std::string optionLine(const OptionDraft &draft)
{
    std::string line = "- " + draft.title;
    if (!draft.detail.empty())
        line += ": " + draft.detail;
    if (draft.recommended)
        line += " (the asker's lean)";
    return line;
}

} // namespace quorl
