#include "registry/registry_library.h"

#include "core/processes/cancellation_token.h"
#include "core/quorl_error.h"
#include "core/time/clock.h"
#include "governance/governance_store.h"
#include "registry/registry_account.h"
#include "registry/registry_client.h"
#include "registry/registry_http.h"
#include "registry/registry_library_operation.h"
#include "registry/registry_pattern_files.h"
#include "registry/registry_publication.h"

#include <QString>

namespace quorl {

std::optional<RegistryClient> registryClientOf(const RegistryAccount &account)
{
    if (!account.configuration())
        return std::nullopt;
    return RegistryClient(*account.configuration(), account.http());
}

RegistryLibrary::RegistryLibrary(std::unique_ptr<RegistryAccount> account, Services services)
    : m_account(std::move(account)), m_services(std::move(services))
{
    QPointer<RegistryLibrary> self(this);
    m_account->identityWillChange = [self] {
        if (self)
            self->clear();
    };
}

RegistryLibrary::~RegistryLibrary()
{
    m_account->identityWillChange = nullptr;
}

std::optional<std::string> RegistryLibrary::userID() const
{
    if (!m_account->user())
        return std::nullopt;
    return m_account->user()->userId;
}

PatternSyncState RegistryLibrary::state(const GovernanceItem &item) const
{
    const RegistryPattern *copy = nullptr;
    if (item.registryID)
        if (const auto found = m_remote.find(*item.registryID); found != m_remote.end())
            copy = &found->second;
    return resolvePatternSyncState(item, copy);
}

bool RegistryLibrary::canEdit(const GovernanceItem &item) const
{
    if (item.kind == GovernanceKind::principles || !item.registryID)
        return true;
    const auto found = m_remote.find(*item.registryID);
    if (found == m_remote.end())
        return false;
    const std::optional<std::string> user = userID();
    return user && *user == found->second.authorId;
}

void RegistryLibrary::clear()
{
    m_remote.clear();
    m_failures.clear();
    m_lastChecked.reset();
    Q_EMIT changed();
}

QCoro::Task<void> RegistryLibrary::refresh(std::vector<GovernanceItem> items, CancellationToken cancellation)
{
    return refreshing(this, std::move(items), std::move(cancellation));
}

QCoro::Task<void> RegistryLibrary::refreshing(QPointer<RegistryLibrary> self, std::vector<GovernanceItem> items,
                                             CancellationToken cancellation)
{
    auto restoring = self->m_account->restore();
    co_await std::move(restoring);
    if (!self)
        co_return;
    std::set<std::string> ids;
    for (const GovernanceItem &item : items)
        if (item.registryID)
            ids.insert(*item.registryID);
    for (const std::string &id : ids) {
        if (cancellation.isCancelled() || !self)
            co_return;
        if (self->m_busy.contains(id))
            continue;
        Operation holding(*self, id, false);
        try {
            auto fetched = fetching(self, id);
            co_await std::move(fetched);
        } catch (...) {
            if (!self)
                co_return;
            self->m_remote.erase(id);
            self->m_failures[id] = errorDescription(std::current_exception());
            Q_EMIT self->changed();
        }
    }
}

QCoro::Task<RegistryPattern> RegistryLibrary::fetch(std::string id)
{
    return fetching(this, std::move(id));
}

QCoro::Task<RegistryPattern> RegistryLibrary::fetching(QPointer<RegistryLibrary> self, std::string id)
{
    const std::optional<RegistryClient> client = registryClientOf(*self->m_account);
    if (!client)
        throw QuorlError("The registry is not configured in this build.");
    const std::optional<std::string> before = self->userID();
    auto asking = self->m_account->token(false);
    const std::optional<std::string> token = co_await std::move(asking);
    if (!self)
        throw CancellationError();
    auto loading = client->pattern(id, token);
    const RegistryPattern copy = co_await std::move(loading);
    if (!self)
        throw CancellationError();
    if (self->userID() != before)
        throw QuorlError("The Quorl account changed. Refresh the registry.");
    self->m_remote[id] = copy;
    self->m_failures.erase(id);
    self->m_lastChecked = self->m_services.clock.now();
    Q_EMIT self->changed();
    co_return copy;
}

std::optional<RegistryPublication> RegistryLibrary::pending(const GovernanceItem &item) const
{
    return RegistryPublicationStore(m_services.journal).read(item.url);
}

void RegistryLibrary::forgetPending(const GovernanceItem &item) const
{
    RegistryPublicationStore(m_services.journal).remove(item.url);
}

} // namespace quorl
