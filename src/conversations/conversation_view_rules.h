#pragma once

#include "conversations/conversation_aura_state.h"
#include "conversations/conversation_header_state.h"
#include "core/conversations/conversation_role.h"
#include "core/conversations/provider.h"
#include "record/vocabulary/vocabulary_requests.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

// The plain decisions of a conversation view, from plain values, so that
// they are read and tested without a widget.
namespace ConversationViewRules {

// The message editor's height: where it starts, and the range a drag keeps
// it in.
inline constexpr double initialEditorHeight = 62;
inline constexpr double minimumEditorHeight = 44;
inline constexpr double maximumEditorHeight = 240;
// The transcript keeps this much width always, and this much height while
// an unheld question prompt takes the room below it.
inline constexpr int transcriptMinimumWidth = 320;
inline constexpr int transcriptMinimumHeightUnderQuestions = 140;
// Otherwise the transcript is what gives way in a small view (a docked
// conversation in a short window), down to a few lines, so that the message
// box and the cards above it keep their room.
inline constexpr int transcriptMinimumHeight = 32;

ConversationHeaderState headerState(ConversationAuraState aura);

// What the empty editor says; the verdict being written comes first.
std::string placeholder(std::optional<InputVerdict> writing, ConversationRole role, Provider provider);

// The header's one-line state: a waiting review reads as such, else the
// conversation's own activity.
std::string statusLabel(ConversationAuraState aura, const std::string &activityLabel);

// "Claude" or "Codex", as the transcript and the provider pill name the agent.
std::string assistantName(Provider provider);

// The folders the transcript may read images from: the conversation's
// project folder when it is an absolute path, then the attachments folder.
std::vector<std::filesystem::path> imageRoots(const std::string &project,
                                              const std::filesystem::path &attachmentsDirectory);

// The title of an empty transcript.
std::string emptyTitle(bool loadingHistory, bool hasHistoryIssue);
// "Work in " and the project folder's last component.
std::string emptyDetail(const std::string &project);

// The height the editor takes during a resize drag: up makes it taller.
// Without a start the drag starts from the initial height.
double resizedEditorHeight(std::optional<double> resizeStart, double verticalTranslation);

// The send button's face while a verdict is (or is not) being written.
struct SendFace {
    std::string title;
    std::string symbol;
    std::string help;

    bool operator==(const SendFace &) const = default;
};
SendFace sendFace(std::optional<InputVerdict> writing);

// The key hint beside the send button and its help.
inline constexpr const char *sendKeyHint = "Ctrl+↵";
inline constexpr const char *sendKeyHelp = "Ctrl+Return to send";

} // namespace ConversationViewRules

} // namespace quorl
