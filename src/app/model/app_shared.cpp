#include "app/model/app_shared.h"

#include "app/agents/connection_start.h"
#include "app/agents/sign_in_file_watch.h"
#include "app/attention_center.h"
#include "app/conversations/local_state_writes.h"
#include "app/browser_routes.h"
#include "app/model/app_model.h"
#include "conversations/conversation_local_store.h"
#include "core/scheduled/scheduled_message_store.h"
#include "platform/browsers/browser_catalog.h"
#include "platform/browsers/browser_opener.h"
#include "workspace/terminal_session.h"

namespace quorl {

AppShared::AppShared(ContextLimits contextLimits, BrowserSetup browsers)
    : m_browserSetup(std::move(browsers)), m_contextLimits(std::move(contextLimits))
{
    QPointer<AppShared> self(this);
    browserRoutes = std::make_unique<BrowserRoutes>([self](const QUrl &link, const std::optional<BrowserChoice> &choice) {
        if (self)
            self->browserOpener().openOrAlert(link, choice);
    });
}

BrowserCatalog &AppShared::browserCatalog()
{
    if (!m_browserCatalog) {
        const BrowserPlaces places = m_browserSetup.places;
        m_browserCatalog = std::make_unique<BrowserCatalog>(
            m_browserSetup.clock ? *m_browserSetup.clock : SystemClock::shared(), m_browserSetup.userDefaults,
            [places](const std::set<std::string> &reading) { return discoverBrowsers(reading, places); });
    }
    return *m_browserCatalog;
}

BrowserOpener &AppShared::browserOpener()
{
    if (!m_browserOpener)
        m_browserOpener =
            std::make_unique<BrowserOpener>(browserCatalog(), m_browserSetup.places, m_browserSetup.desktop);
    return *m_browserOpener;
}

AppShared::~AppShared() = default;

void AppShared::publishRecentProjects(RecentProjectsQueue::Outcome outcome)
{
    if (outcome.issue)
        setRecentProjectsIssue(std::move(outcome.issue));
    if (outcome.entries)
        setRecentProjects(std::move(*outcome.entries));
    if (outcome.clearsIssue) {
        // A named empty value: GCC 12 takes the moved nullopt temporary for
        // a string that may be read uninitialised.
        const std::optional<std::string> none;
        setRecentProjectsIssue(none);
    }
}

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
