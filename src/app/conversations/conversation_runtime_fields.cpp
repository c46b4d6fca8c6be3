#include "app/conversations/conversation_runtime.h"

// The published fields' setters, generated once here rather than in every
// source that reads a runtime.

namespace quorl {

void ConversationRuntime::setRecord(Conversation value)
{
    assign(m_record, std::move(value));
}

void ConversationRuntime::setCodexPlan(std::optional<std::vector<ConversationTask>> value)
{
    assign(m_codexPlan, std::move(value));
}

void ConversationRuntime::setCodexPlanExplanation(std::optional<std::string> value)
{
    assign(m_codexPlanExplanation, std::move(value));
}

void ConversationRuntime::setLocalStateError(std::optional<std::string> value)
{
    assign(m_localStateError, std::move(value));
}

void ConversationRuntime::setStagingAttachments(int value)
{
    assign(m_stagingAttachments, value);
}

void ConversationRuntime::setRestoringDraftAttachments(std::vector<StoredComposerAttachment> references)
{
    const int held = m_restoringDraftAttachments.empty() ? 0 : 1;
    const int holds = references.empty() ? 0 : 1;
    m_restoringDraftAttachments = std::move(references);
    setStagingAttachments(m_stagingAttachments - held + holds);
}

void ConversationRuntime::setDispatching(std::set<std::string> value)
{
    assign(m_dispatching, std::move(value));
}

void ConversationRuntime::setClaudeActivity(ClaudeActivity value)
{
    assign(m_claudeActivity, std::move(value));
}

void ConversationRuntime::setTurnID(std::optional<std::string> value)
{
    assign(m_turnID, std::move(value));
}

void ConversationRuntime::setActiveCommands(std::set<std::string> value)
{
    assign(m_activeCommands, std::move(value));
}

void ConversationRuntime::setInterrupted(bool value)
{
    assign(m_interrupted, value);
}

void ConversationRuntime::setError(std::optional<std::string> value)
{
    assign(m_error, std::move(value));
}

void ConversationRuntime::setNotice(std::optional<std::string> value)
{
    assign(m_notice, std::move(value));
}

void ConversationRuntime::setCodexRetry(std::optional<std::string> value)
{
    assign(m_codexRetry, std::move(value));
}

void ConversationRuntime::setNeedsAttention(bool value)
{
    assign(m_needsAttention, value);
}

void ConversationRuntime::setApprovals(Approvals value)
{
    assign(m_approvals, std::move(value));
}

void ConversationRuntime::setSelectedApprovalID(std::optional<QUuid> value)
{
    assign(m_selectedApprovalID, std::move(value));
}

void ConversationRuntime::setRespondingApprovals(std::set<QUuid> value)
{
    assign(m_respondingApprovals, std::move(value));
}

void ConversationRuntime::setGalleryHoldingQuestions(std::vector<std::string> value)
{
    assign(m_galleryHoldingQuestions, std::move(value));
}

void ConversationRuntime::setModels(std::vector<ModelChoice> value)
{
    assign(m_models, std::move(value));
}

void ConversationRuntime::setModelEfforts(std::map<std::string, std::vector<std::string>> value)
{
    assign(m_modelEfforts, std::move(value));
}

void ConversationRuntime::setCommands(std::vector<JSONValue> value)
{
    assign(m_commands, std::move(value));
}

void ConversationRuntime::setConnection(std::string value)
{
    assign(m_connection, std::move(value));
}

void ConversationRuntime::setLoadingHistory(bool value)
{
    assign(m_loadingHistory, value);
}

void ConversationRuntime::setHistoryIssue(std::optional<std::string> value)
{
    assign(m_historyIssue, std::move(value));
}

void ConversationRuntime::setForking(bool value)
{
    assign(m_forking, value);
}

void ConversationRuntime::setForkError(std::optional<std::string> value)
{
    assign(m_forkError, std::move(value));
}

void ConversationRuntime::setHistoryActionError(std::optional<std::string> value)
{
    assign(m_historyActionError, std::move(value));
}

void ConversationRuntime::setNeedsRecordSave(bool value)
{
    assign(m_needsRecordSave, value);
}

void ConversationRuntime::setActivitySaveError(std::optional<std::string> value)
{
    assign(m_activitySaveError, std::move(value));
}

void ConversationRuntime::setContextError(std::optional<std::string> value)
{
    assign(m_contextError, std::move(value));
}

void ConversationRuntime::setLoadingContext(bool value)
{
    assign(m_loadingContext, value);
}

} // namespace quorl
