#include "conversations/conversation_aura_state.h"

#include "platform/theme/system_colours.h"

#include <array>

namespace quorl {

namespace {

constexpr std::array states{
    ConversationAuraState::idle,        ConversationAuraState::working,        ConversationAuraState::runningCommands,
    ConversationAuraState::backgroundTasks, ConversationAuraState::waiting,    ConversationAuraState::needsAnswer,
    ConversationAuraState::needsAttention, ConversationAuraState::review,      ConversationAuraState::error,
    ConversationAuraState::interrupted,
};

// Opaque sRGB tints of the working, command and review states; the same in
// both appearances.
constexpr ThemeColour opaque(int red, int green, int blue)
{
    const QRgb value = qRgb(red, green, blue);
    return {value, value};
}

} // namespace

std::span<const ConversationAuraState> allConversationAuraStates()
{
    return states;
}

std::string_view rawValue(ConversationAuraState state)
{
    switch (state) {
    case ConversationAuraState::idle:
        return "idle";
    case ConversationAuraState::working:
        return "working";
    case ConversationAuraState::runningCommands:
        return "runningCommands";
    case ConversationAuraState::backgroundTasks:
        return "backgroundTasks";
    case ConversationAuraState::waiting:
        return "waiting";
    case ConversationAuraState::needsAnswer:
        return "needsAnswer";
    case ConversationAuraState::needsAttention:
        return "needsAttention";
    case ConversationAuraState::review:
        return "review";
    case ConversationAuraState::error:
        return "error";
    case ConversationAuraState::interrupted:
        return "interrupted";
    }
    return "idle";
}

ThemeColour tint(ConversationAuraState state)
{
    switch (state) {
    case ConversationAuraState::working:
        return opaque(59, 130, 246);
    case ConversationAuraState::runningCommands:
    case ConversationAuraState::backgroundTasks:
        return opaque(125, 211, 252);
    case ConversationAuraState::needsAnswer:
    case ConversationAuraState::needsAttention:
        return SystemColours::orange;
    case ConversationAuraState::review:
        return opaque(167, 139, 250);
    case ConversationAuraState::error:
        return SystemColours::red;
    case ConversationAuraState::idle:
    case ConversationAuraState::waiting:
    case ConversationAuraState::interrupted:
        break;
    }
    return SystemColours::secondary;
}

ThemeColour inputBackground(ConversationAuraState state)
{
    switch (state) {
    case ConversationAuraState::working:
        return QuorlTheme::inputWorking;
    case ConversationAuraState::runningCommands:
    case ConversationAuraState::backgroundTasks:
        return QuorlTheme::inputScript;
    case ConversationAuraState::needsAnswer:
    case ConversationAuraState::needsAttention:
        return QuorlTheme::inputAttention;
    case ConversationAuraState::review:
        return QuorlTheme::inputReview;
    case ConversationAuraState::error:
        return QuorlTheme::inputError;
    case ConversationAuraState::idle:
    case ConversationAuraState::waiting:
    case ConversationAuraState::interrupted:
        break;
    }
    return QuorlTheme::canvas;
}

bool showsWorkingGlow(ConversationAuraState state)
{
    return state == ConversationAuraState::working || state == ConversationAuraState::runningCommands
           || state == ConversationAuraState::backgroundTasks;
}

ConversationAuraState withReview(ConversationAuraState state, bool reviewWaiting)
{
    if (!reviewWaiting || state == ConversationAuraState::error || state == ConversationAuraState::needsAnswer)
        return state;
    return ConversationAuraState::review;
}

} // namespace quorl
