#include "app/conversations/conversation_resolved.h"

#include "app/model/app_shared.h"
#include "app/agents/claude_defaults.h"
#include "app/conversations/conversation_runtime.h"

#include <QString>

namespace quorl::ConversationResolved {
namespace {

const ModelChoice *withID(const std::vector<ModelChoice> &list, const std::string &id)
{
    for (const ModelChoice &choice : list)
        if (choice.id == id)
            return &choice;
    return nullptr;
}

} // namespace

std::string model(const ConversationRuntime &conversation, const ClaudeDefaults &cli)
{
    const std::vector<ModelChoice> &own = conversation.models();
    if (!conversation.model().empty()) {
        const ModelChoice *chosen = withID(own, conversation.model());
        return chosen ? chosen->title : conversation.model();
    }
    if (!cli.model)
        return "Default model";
    if (const ModelChoice *exact = withID(own, *cli.model))
        return exact->title;
    for (const ModelChoice &choice : own)
        if (choice.id.find(*cli.model) != std::string::npos)
            return choice.title;
    return *cli.model;
}

std::string effort(const ConversationRuntime &conversation, const ClaudeDefaults &cli)
{
    if (!conversation.effort().empty())
        return capitalized(conversation.effort());
    const std::optional<std::string> key =
        conversation.model().empty() ? cli.model : std::optional<std::string>(conversation.model());
    if (const auto configured = cli.effort(key, {}))
        return capitalized(*configured);
    return defaultEffortTitle;
}

std::vector<ModelChoice> models(const ConversationRuntime &conversation, const AppShared &shared)
{
    if (conversation.models().empty() && conversation.record().provider == Provider::claude)
        return shared.claudeModels();
    return conversation.models();
}

std::vector<std::string> levels(const ConversationRuntime &conversation, const AppShared &shared)
{
    if (const auto own = conversation.modelEfforts().find(conversation.model());
        own != conversation.modelEfforts().end())
        return own->second;
    if (conversation.record().provider != Provider::claude)
        return {};
    const auto sharedLevels = shared.claudeModelEfforts().find(conversation.model());
    return sharedLevels == shared.claudeModelEfforts().end() ? std::vector<std::string>{} : sharedLevels->second;
}

std::string selectedTitle(const ConversationRuntime &conversation, const AppShared &shared, const ClaudeDefaults &cli)
{
    if (conversation.model().empty())
        return model(conversation, cli);
    const std::vector<ModelChoice> list = models(conversation, shared);
    const ModelChoice *chosen = withID(list, conversation.model());
    return chosen ? chosen->title : conversation.model();
}

std::string capitalized(const std::string &text)
{
    QString result = QString::fromStdString(text).toLower();
    bool wordStart = true;
    for (QChar &character : result) {
        if (wordStart)
            character = character.toUpper();
        wordStart = character.isSpace();
    }
    return result.toStdString();
}

} // namespace quorl::ConversationResolved
