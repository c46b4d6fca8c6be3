#include "registry/registry_browser_model.h"

#include "core/processes/background_work.h"
#include "core/quorl_error.h"
#include "governance/governance_store.h"
#include "registry/registry_account.h"
#include "registry/registry_client.h"
#include "registry/registry_library_operation.h"

#include <algorithm>
#include <memory>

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
    // The project's files are read while the registry is asked, and the
    // answer waits for them, so that it is shown with its marks.
    auto listing = listingInstalled(self);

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
    co_await std::move(listing);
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

QCoro::Task<void> RegistryBrowserModel::listingInstalled(QPointer<RegistryBrowserModel> self)
{
    // Every file of the library is read and parsed: a large library, or a
    // slow disk, must not hold the window.
    const std::uint64_t listing = ++self->m_listings;
    const GovernanceStore store(self->m_project, GovernanceKind::patterns);
    auto items = std::make_shared<std::vector<GovernanceItem>>();
    auto failure = std::make_shared<std::optional<std::string>>();
    auto reading = runInBackground([store, items, failure] {
        try {
            *items = store.list().items;
        } catch (...) {
            *failure = errorDescription(std::current_exception());
        }
    });
    co_await std::move(reading);
    if (!self || listing != self->m_listings)
        co_return;
    if (*failure)
        self->m_error = *failure;
    else
        self->m_installed = std::move(*items);
    Q_EMIT self->changed();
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

void RegistryBrowserModel::reviewSaved(const GovernanceItem &saved)
{
    // The file is read afresh with the next search's listing.
    const auto found = std::find_if(
        m_installed.begin(), m_installed.end(), [&](const GovernanceItem &item) { return item.url == saved.url; });
    if (found == m_installed.end())
        m_installed.push_back(saved);
    else
        *found = saved;
    Q_EMIT changed();
}

} // namespace quorl
