#include "app/conversations/conversation_runtime.h"

#include <algorithm>

namespace quorl {

ConversationAuraState ConversationRuntime::auraState() const
{
    if (m_error)
        return ConversationAuraState::error;
    // An approval held by another role's conversation is that agent's to
    // answer; only the rest wait for this conversation's person.
    const bool forThePerson =
        std::any_of(m_approvals.begin(), m_approvals.end(), [](const Approval &approval) { return !approval.heldBy; });
    if (forThePerson)
        return ConversationAuraState::needsAnswer;
    if (!m_approvals.empty() || m_codexRetry)
        return ConversationAuraState::waiting;
    if (m_claudeActivity.loopState == "requires_action")
        return ConversationAuraState::needsAnswer;
    if (m_turnID || m_claudeActivity.foreground())
        return m_activeCommands.empty() ? ConversationAuraState::working : ConversationAuraState::runningCommands;
    if (!m_claudeActivity.tasks.empty())
        return ConversationAuraState::backgroundTasks;
    if (!m_dispatching.empty() || !m_claudeActivity.pending.empty())
        return ConversationAuraState::waiting;
    if (m_interrupted)
        return ConversationAuraState::interrupted;
    if (m_needsAttention)
        return ConversationAuraState::needsAttention;
    return ConversationAuraState::idle;
}

} // namespace quorl
