#include "conversations/views/conversation_send_rule.h"

#include "app/conversation_runtime.h"
#include "conversations/conversation_lifecycle_model.h"
#include "conversations/lifecycle_acting.h"

#include <algorithm>

namespace quorl {

namespace {

class DraftNotes final : public NoteComposer {
public:
    explicit DraftNotes(const ConversationRuntime &runtime) : m_runtime(runtime) {}
    const std::string &draft() const override { return m_runtime.draft(); }
    bool hasStagedAttachments() const override { return !m_runtime.stagedAttachments().empty(); }
    int stagingAttachments() const override { return m_runtime.stagingAttachments(); }
    void setDraft(std::string) override {}

private:
    const ConversationRuntime &m_runtime;
};

} // namespace

bool conversationCanSend(const ConversationRuntime &runtime, bool preview, const ConversationLifecycleModel *lifecycle)
{
    if (runtime.forking() || runtime.needsRecordSave())
        return false;
    if (std::ranges::any_of(runtime.approvals(), [](const Approval &approval) { return !approval.questions.empty(); }))
        return false;
    if (lifecycle && lifecycle->writing())
        return lifecycle->canSendNote(DraftNotes(runtime));
    return !preview && runtime.canSubmitDraft();
}

} // namespace quorl
