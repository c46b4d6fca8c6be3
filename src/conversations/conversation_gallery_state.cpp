#include "conversations/conversation_gallery_state.h"

#include <algorithm>
#include <array>

namespace quorl {

namespace {

struct Named {
    ConversationGalleryState state;
    std::string_view name;
};

constexpr std::array<Named, 50> names{{
    {ConversationGalleryState::conversation, "Conversation"},
    {ConversationGalleryState::interactions, "Feed interactions"},
    {ConversationGalleryState::tasks, "Task checklist"},
    {ConversationGalleryState::working, "Working"},
    {ConversationGalleryState::script, "Running script"},
    {ConversationGalleryState::background, "Background work"},
    {ConversationGalleryState::awaiting, "Awaiting agent"},
    {ConversationGalleryState::question, "Question"},
    {ConversationGalleryState::permission, "Permission"},
    {ConversationGalleryState::ready, "Unread reply"},
    {ConversationGalleryState::error, "Error"},
    {ConversationGalleryState::interrupted, "Interrupted"},
    {ConversationGalleryState::queued, "Queued input"},
    {ConversationGalleryState::review, "Story · your look"},
    {ConversationGalleryState::empty, "Empty"},
    {ConversationGalleryState::files, "Files & diff"},
    {ConversationGalleryState::usage, "Context & cache"},
    {ConversationGalleryState::attachments, "Images & attachments"},
    {ConversationGalleryState::composer, "Composer controls"},
    {ConversationGalleryState::coordination, "Coordination"},
    {ConversationGalleryState::questions, "Questions · one by one"},
    {ConversationGalleryState::questionsAnswered, "Questions · all answered"},
    {ConversationGalleryState::questionsInFeed, "Questions in the feed"},
    {ConversationGalleryState::multipleQuestions, "Multiple requests"},
    {ConversationGalleryState::heldQuestion, "Routed question"},
    {ConversationGalleryState::holdingQuestions, "Coordinator questions"},
    {ConversationGalleryState::responseRecovery, "Response recovery"},
    {ConversationGalleryState::deliveryRecovery, "Delivery recovery"},
    {ConversationGalleryState::codexPlan, "Codex plan"},
    {ConversationGalleryState::scheduling, "Scheduled messages"},
    {ConversationGalleryState::activityGroups, "Grouped activity"},
    {ConversationGalleryState::history, "History & archives"},
    {ConversationGalleryState::markdownImages, "Markdown images"},
    {ConversationGalleryState::codexTools, "Codex activity & usage"},
    {ConversationGalleryState::forks, "Fork conversation"},
    {ConversationGalleryState::completions, "Inline references"},
    {ConversationGalleryState::direction, "Direction prompt"},
    {ConversationGalleryState::coordinator, "Coordinator"},
    {ConversationGalleryState::codexQuestion, "Codex questions"},
    {ConversationGalleryState::codexOptionalQuestion, "Codex optional question"},
    {ConversationGalleryState::codexPrivateQuestion, "Codex private answer"},
    {ConversationGalleryState::codexOngoingQuestions, "Codex ongoing questions"},
    {ConversationGalleryState::codexReconnecting, "Codex retrying"},
    {ConversationGalleryState::checkpoints, "Conversation checkpoints"},
    {ConversationGalleryState::codexCheckpoints, "Codex checkpoints"},
    {ConversationGalleryState::compaction, "Compaction & cache notes"},
    {ConversationGalleryState::claudeMedia, "Claude tool media"},
    {ConversationGalleryState::codexMedia, "Codex tool media"},
    {ConversationGalleryState::generatedMedia, "Generated image results"},
    {ConversationGalleryState::codeRuns, "Shell code controls"},
}};

constexpr std::array<ConversationGalleryState, names.size()> statesInOrder()
{
    std::array<ConversationGalleryState, names.size()> states{};
    for (std::size_t index = 0; index < names.size(); ++index)
        states[index] = names[index].state;
    return states;
}

constexpr auto states = statesInOrder();

// The table is looked up by a state's value, so it must list them in
// declaration order.
constexpr bool inDeclarationOrder()
{
    for (std::size_t index = 0; index < names.size(); ++index)
        if (static_cast<std::size_t>(names[index].state) != index)
            return false;
    return true;
}
static_assert(inDeclarationOrder());

} // namespace

std::span<const ConversationGalleryState> allConversationGalleryStates()
{
    return states;
}

std::string_view shownName(ConversationGalleryState state)
{
    return names[static_cast<std::size_t>(state)].name;
}

std::optional<ConversationGalleryState> conversationGalleryStateFromShownName(std::string_view name)
{
    const auto found =
        std::find_if(names.begin(), names.end(), [name](const Named &named) { return named.name == name; });
    if (found == names.end())
        return std::nullopt;
    return found->state;
}

} // namespace quorl
