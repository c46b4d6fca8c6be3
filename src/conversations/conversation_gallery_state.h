#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace quorl {

// The named states in which the conversation gallery shows its sample
// conversation, in the order the gallery lists them.
enum class ConversationGalleryState {
    conversation,
    interactions,
    tasks,
    working,
    script,
    background,
    awaiting,
    question,
    permission,
    ready,
    error,
    interrupted,
    queued,
    review,
    empty,
    files,
    usage,
    attachments,
    composer,
    coordination,
    questions,
    questionsAnswered,
    questionsInFeed,
    multipleQuestions,
    heldQuestion,
    holdingQuestions,
    responseRecovery,
    deliveryRecovery,
    codexPlan,
    scheduling,
    activityGroups,
    history,
    markdownImages,
    codexTools,
    forks,
    completions,
    direction,
    coordinator,
    codexQuestion,
    codexOptionalQuestion,
    codexPrivateQuestion,
    codexOngoingQuestions,
    codexReconnecting,
    checkpoints,
    codexCheckpoints,
    compaction,
    claudeMedia,
    codexMedia,
    generatedMedia,
    codeRuns,
};

// Every state, in order.
std::span<const ConversationGalleryState> allConversationGalleryStates();
// The name the gallery shows, which is also the state's stored form.
std::string_view shownName(ConversationGalleryState state);
// The state shown under that name, exactly as written.
std::optional<ConversationGalleryState> conversationGalleryStateFromShownName(std::string_view name);

} // namespace quorl
