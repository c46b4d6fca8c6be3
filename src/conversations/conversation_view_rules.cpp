#include "conversations/conversation_view_rules.h"

#include <QString>

#include <algorithm>

namespace quorl::ConversationViewRules {

ConversationHeaderState headerState(ConversationAuraState aura)
{
    switch (aura) {
    case ConversationAuraState::idle:
    case ConversationAuraState::interrupted:
        return ConversationHeaderState::idle;
    case ConversationAuraState::working:
    case ConversationAuraState::runningCommands:
    case ConversationAuraState::backgroundTasks:
    case ConversationAuraState::waiting:
        return ConversationHeaderState::working;
    case ConversationAuraState::needsAnswer:
        return ConversationHeaderState::question;
    case ConversationAuraState::needsAttention:
    case ConversationAuraState::review:
        return ConversationHeaderState::waitingOnYou;
    case ConversationAuraState::error:
        return ConversationHeaderState::error;
    }
    return ConversationHeaderState::idle;
}

std::string placeholder(std::optional<InputVerdict> writing, ConversationRole role, Provider provider)
{
    if (writing == InputVerdict::redirect)
        return "Which way instead?";
    if (writing == InputVerdict::sentBack)
        return "What should change?";
    if (role == ConversationRole::adhoc)
        return "Message " + assistantName(provider) + "…";
    if (role == ConversationRole::projectManager)
        return "Ask the project manager";
    return "Message the " + QString::fromUtf8(title(role).data(), qsizetype(title(role).size())).toLower().toStdString()
           + "…";
}

std::string statusLabel(ConversationAuraState aura, const std::string &activityLabel)
{
    return aura == ConversationAuraState::review ? "Ready for review" : activityLabel;
}

std::string assistantName(Provider provider)
{
    return provider == Provider::codex ? "Codex" : "Claude";
}

std::vector<std::filesystem::path> imageRoots(const std::string &project,
                                              const std::filesystem::path &attachmentsDirectory)
{
    std::vector<std::filesystem::path> roots;
    if (project.starts_with('/'))
        roots.emplace_back(project);
    roots.push_back(attachmentsDirectory);
    return roots;
}

std::string emptyTitle(bool loadingHistory, bool hasHistoryIssue)
{
    if (loadingHistory)
        return "Loading conversation…";
    if (hasHistoryIssue)
        return "History unavailable";
    return "Start a conversation";
}

std::string emptyDetail(const std::string &project)
{
    std::filesystem::path folder(project);
    // A trailing slash leaves an empty last component; the folder's name is
    // the one before it.
    if (folder.filename().empty())
        folder = folder.parent_path();
    return "Work in " + folder.filename().string();
}

double resizedEditorHeight(std::optional<double> resizeStart, double verticalTranslation)
{
    return std::clamp(resizeStart.value_or(initialEditorHeight) - verticalTranslation, minimumEditorHeight,
                      maximumEditorHeight);
}

SendFace sendFace(std::optional<InputVerdict> writing)
{
    if (!writing)
        return {"Send", "arrow.up",
                "The agent picks up follow-ups at its next natural boundary without interrupting current work"};
    const std::string help = "Writes your verdict and these words to the record";
    if (*writing == InputVerdict::sentBack)
        return {"Send back", "arrow.uturn.backward", help};
    if (*writing == InputVerdict::redirect)
        return {"Redirect", "arrow.uturn.backward", help};
    return {"Send", "arrow.uturn.backward", help};
}

} // namespace quorl::ConversationViewRules
