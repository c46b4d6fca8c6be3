#include "governance/views/governance_work_watch.h"

#include "app/conversations/conversation_runtime.h"
#include "conversations/views/transcript/after_change.h"

namespace quorl {

GovernanceWorkWatch::GovernanceWorkWatch(std::shared_ptr<ConversationRuntime> runtime,
                                         std::function<void(bool)> working, QObject *parent)
    : QObject(parent), m_runtime(std::move(runtime)), m_working(std::move(working)), m_busy(m_runtime->busy())
{
    refreshAfterChanges(*m_runtime, *this, [this] { check(); });
}

void GovernanceWorkWatch::start()
{
    // A conversation already at work when its window opens locks the
    // document from the start.
    m_busy = m_runtime->busy();
    if (m_working)
        m_working(m_busy);
}

void GovernanceWorkWatch::check()
{
    const bool busy = m_runtime->busy();
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (m_working)
        m_working(busy);
}

} // namespace quorl
