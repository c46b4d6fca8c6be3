#include "app/app_shared.h"

#include "app/app_model.h"
#include "app/attention_center.h"
#include "app/browser_routes.h"
#include "app/connection_start.h"
#include "app/sign_in_file_watch.h"
#include "conversations/conversation_local_store.h"
#include "core/scheduled_message_store.h"
#include "workspace/terminal_session.h"

namespace quorl {

AppShared::AppShared(ContextLimits contextLimits)
    : browserRoutes(std::make_unique<BrowserRoutes>()), m_contextLimits(std::move(contextLimits))
{
}

AppShared::~AppShared() = default;

void AppShared::setConversations(RuntimeList value)
{
    assign(m_conversations, std::move(value));
    if (host)
        host->conversationsChanged();
}

void AppShared::setCutShort(CutShortMarks value)
{
    const bool changed = value != m_cutShort;
    assign(m_cutShort, std::move(value));
    if (changed && host)
        host->saveCutShort();
}

void AppShared::setSettings(AppSettings value)
{
    const bool changed = value != m_settings;
    assign(m_settings, std::move(value));
    if (changed && host)
        host->saveSettings();
}

void AppShared::setClaudeAccounts(ClaudeAccountsFile value)
{
    const bool changed = value != m_claudeAccounts;
    const bool slotsChanged = value.slots.size() != m_claudeAccounts.slots.size()
        || !std::equal(value.slots.begin(), value.slots.end(), m_claudeAccounts.slots.begin(),
                       [](const ClaudeAccountSlot &a, const ClaudeAccountSlot &b) { return a.id == b.id; });
    assign(m_claudeAccounts, std::move(value));
    if (!changed || !host)
        return;
    host->saveClaudeAccounts();
    if (slotsChanged && !claudeSignInWatches.empty())
        host->watchClaudeSignIns();
}

void AppShared::setContextLimits(ContextLimits value)
{
    const bool changed = value != m_contextLimits;
    assign(m_contextLimits, std::move(value));
    if (changed && host)
        host->saveContextLimits();
}

} // namespace quorl
