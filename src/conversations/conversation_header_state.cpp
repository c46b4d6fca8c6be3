#include "conversations/conversation_header_state.h"

#include <QString>

namespace quorl {

namespace {

constexpr std::array<std::string_view, 5> headerWords = {"Idle", "Working", "Waiting on you", "Question", "Error"};

} // namespace

std::string_view rawValue(ConversationHeaderState state)
{
    return headerWords[static_cast<std::size_t>(state)];
}

std::optional<ConversationHeaderState> conversationHeaderStateFromRawValue(std::string_view text)
{
    for (ConversationHeaderState state : allConversationHeaderStates())
        if (rawValue(state) == text)
            return state;
    return std::nullopt;
}

const std::array<ConversationHeaderState, 5> &allConversationHeaderStates()
{
    static const std::array<ConversationHeaderState, 5> states = {
        ConversationHeaderState::idle,         ConversationHeaderState::working, ConversationHeaderState::waitingOnYou,
        ConversationHeaderState::question,     ConversationHeaderState::error,
    };
    return states;
}

std::string roleWord(ConversationRole role)
{
    if (role == ConversationRole::adhoc)
        return "ad hoc";
    const std::string_view titled = title(role);
    return QString::fromUtf8(titled.data(), static_cast<qsizetype>(titled.size())).toLower().toStdString();
}

std::optional<std::string> ConversationRoleWord::chip(ConversationRole role, std::string_view title)
{
    if (role == ConversationRole::adhoc)
        return std::nullopt;
    std::string word = roleWord(role);
    const QString given = QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size()));
    if (given.compare(QString::fromStdString(word), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    return word;
}

} // namespace quorl
