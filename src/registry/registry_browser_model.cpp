#include "registry/registry_browser_model.h"

#include "core/quorl_error.h"
#include "governance/governance_store.h"
#include "registry/registry_account.h"
#include "registry/registry_client.h"
#include "registry/registry_library_operation.h"

namespace quorl {

RegistryBrowserModel::RegistryBrowserModel(RegistryAccount &account, std::filesystem::path project, QObject *parent)
    : QObject(parent), m_account(&account), m_project(std::move(project)), m_shownUser(userId())
{
    connect(&account, &RegistryAccount::changed, this, &RegistryBrowserModel::followAccount);
}

std::optional<std::string> RegistryBrowserModel::userId() const
{
    if (!m_account || !m_account->user())
        return std::nullopt;
    return m_account->user()->userId;
}

void RegistryBrowserModel::followAccount()
{
    const std::optional<std::string> now = userId();
    if (now == m_shownUser) {
        Q_EMIT changed();
        return;
    }
    m_shownUser = now;
    m_results.clear();
    Q_EMIT changed();
    startSearch();
}

void RegistryBrowserModel::setMine(bool mine)
{
    if (mine == m_mine)
        return;
    m_mine = mine;
    Q_EMIT changed();
    startSearch();
}

void RegistryBrowserModel::setQuery(QString query)
{
    if (query == m_query)
        return;
    m_query = std::move(query);
    Q_EMIT changed();
}

QCoro::Task<void> RegistryBrowserModel::open()
{
    return opening(this);
}

QCoro::Task<void> RegistryBrowserModel::search()
{
    return searching(this);
}

void RegistryBrowserModel::startSearch()
{
    // The search words every failure into the page; nothing is left to throw.
    [[maybe_unused]] auto running = search();
}

QCoro::Task<void> RegistryBrowserModel::opening(QPointer<RegistryBrowserModel> self)
{
    QPointer<RegistryAccount> account = self->m_account;
    if (!account)
        co_return;
    auto restoring = account->restore();
    co_await std::move(restoring);
    if (!self || !account)
        co_return;
    self->setMine(account->user().has_value());
    auto searched = searching(self);
    co_await std::move(searched);
}

QCoro::Task<void> RegistryBrowserModel::searching(QPointer<RegistryBrowserModel> self)
{
    const QUuid request = QUuid::createUuid();
    self->m_requestID = request;
    self->m_busy = true;
    self->m_error.reset();
    self->m_results.clear();
    Q_EMIT self->changed();
    self->reloadInstalled();

    std::optional<RegistrySearchResult> answer;
    std::optional<std::string> failure;
    const bool mine = self->m_mine;
    const std::optional<std::string> user = self->userId();
    try {
        std::optional<RegistryClient> client = self->m_account ? registryClientOf(*self->m_account) : std::nullopt;
        if (!client)
            throw QuorlError("Registry configuration is missing from this build.");
        if (mine && !user)
            throw QuorlError("Sign in to Quorl to see your own patterns.");
        QPointer<RegistryAccount> account = self->m_account;
        auto asking = account->token(false);
        const std::optional<std::string> token = co_await std::move(asking);
        // The words searched for are the page's as the token arrives.
        if (!self)
            co_return;
        auto looking = client->search(self->m_query.toStdString(), mine ? user : std::nullopt, token);
        answer = co_await std::move(looking);
    } catch (const std::exception &error) {
        failure = error.what();
    }
    if (!self || self->m_requestID != request)
        co_return;
    if (answer) {
        if (self->m_mine == mine && self->userId() == user)
            self->m_results = std::move(answer->patterns);
    } else {
        self->m_error = failure;
    }
    self->m_busy = false;
    Q_EMIT self->changed();
}

void RegistryBrowserModel::reloadInstalled()
{
    try {
        m_installed = GovernanceStore(m_project, GovernanceKind::patterns).list().items;
    } catch (const std::exception &error) {
        m_error = error.what();
    }
    Q_EMIT changed();
}

bool RegistryBrowserModel::inProject(const RegistryPattern &result) const
{
    for (const GovernanceItem &item : m_installed)
        if (item.registryID && *item.registryID == result.id)
            return true;
    return false;
}

void RegistryBrowserModel::choose(const RegistryPattern &result)
{
    RegistryReviewTarget target{std::nullopt, result.id};
    for (const GovernanceItem &item : m_installed) {
        if (item.registryID && *item.registryID == result.id) {
            target.item = item;
            break;
        }
    }
    m_review = std::move(target);
    Q_EMIT changed();
}

void RegistryBrowserModel::reviewClosed()
{
    m_review.reset();
    Q_EMIT changed();
    startSearch();
}

void RegistryBrowserModel::reviewSaved()
{
    reloadInstalled();
}

} // namespace quorl
