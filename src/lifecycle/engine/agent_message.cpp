#include "lifecycle/engine/agent_message.h"

#include "conversations/transcript/tag_escape.h"
#include "core/text/utf8_text.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "record/sql_value.h"

#include <QString>

#include <algorithm>
#include <array>

namespace quorl {

std::string_view rawValue(AgentMessageKind kind)
{
    static constexpr std::array<std::string_view, 18> values{
        "question", "passed",     "answer",    "message",     "review",     "dropped",
        "unreadable", "gate",     "merged",    "green-light", "sent-back",  "verdict",
        "update-plan", "dig-deeper", "signed-off", "stopped", "release",    "stalled",
    };
    return values[static_cast<std::size_t>(kind)];
}

namespace {

// "project manager" → "Project Manager".
std::string roleWord(ConversationRole role)
{
    QString word = QString::fromStdString(LifecycleEngine::title(role, false));
    bool startsWord = true;
    for (QChar &character : word) {
        character = startsWord ? character.toUpper() : character.toLower();
        startsWord = character == QLatin1Char(' ');
    }
    return word.toStdString();
}

} // namespace

AgentMessage AgentMessage::quorl(AgentMessageKind kind, std::string body)
{
    return {"quorl", kind, "Quorl", std::move(body)};
}

AgentMessage AgentMessage::person(AgentMessageKind kind, std::string body)
{
    return {"person", kind, kind == AgentMessageKind::greenLight ? "Quorl" : "You", std::move(body)};
}

AgentMessage AgentMessage::conversation(const QUuid &from, ConversationRole role, AgentMessageKind kind,
                                        std::string body)
{
    return {storedUUID(from), kind, roleWord(role), std::move(body)};
}

AgentMessage AgentMessage::review(const QUuid &checker, std::string body)
{
    return {storedUUID(checker), AgentMessageKind::review, "Pattern checker", std::move(body)};
}

AgentMessage AgentMessage::dropped(std::string body)
{
    return {"coordinator", AgentMessageKind::dropped, "Coordinator", std::move(body)};
}

std::string AgentMessage::text() const
{
    std::string shownTitle = title;
    std::replace(shownTitle.begin(), shownTitle.end(), '"', '\'');
    // Title and body may quote record text a person wrote by hand, bytes no
    // UTF-8 holds among it; a turn that cannot be encoded never reaches the
    // agent, so those bytes go as U+FFFD.
    return "<quorl-agent-message from=\"" + from + "\" kind=\"" + std::string(rawValue(kind)) + "\" title=\""
           + envelopeEscaped(replacingInvalidUTF8(shownTitle)) + "\">\n" + envelopeEscaped(replacingInvalidUTF8(body))
           + "\n</quorl-agent-message>";
}

} // namespace quorl
