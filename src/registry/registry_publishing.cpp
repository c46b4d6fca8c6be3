#include "core/processes/cancellation_token.h"
#include "core/quorl_error.h"
#include "core/time/clock.h"
#include "governance/governance_store.h"
#include "registry/registry_account.h"
#include "registry/registry_client.h"
#include "registry/registry_http.h"
#include "registry/registry_library.h"
#include "registry/registry_library_operation.h"
#include "registry/registry_pattern_files.h"
#include "registry/registry_publication.h"

#include <QPointer>
#include <QString>

namespace quorl {

namespace {

constexpr const char *operationInProgress = "This pattern already has an operation in progress.";
constexpr const char *signInFirst = "Sign in to Quorl first.";
constexpr const char *signInAsAuthor = "Sign in as the author before deleting this pattern.";
constexpr const char *signInToCheck = "Sign in to the publishing account before checking this operation.";

// A refusal by the registry (400-499) settles a publication: nothing was
// stored there.
bool isRegistryRefusal(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const RegistryHTTPError &failure) {
        return failure.status() >= 400 && failure.status() <= 499;
    } catch (...) {
        return false;
    }
}

} // namespace

QCoro::Task<RegistryPublished> RegistryLibrary::publish(GovernanceItem item, GovernanceStore store,
                                                        std::string visibility,
                                                        std::optional<std::int64_t> reviewedVersion)
{
    return sending(this, std::move(item), std::move(store), std::move(visibility), reviewedVersion);
}

QCoro::Task<RegistryPublished> RegistryLibrary::sending(QPointer<RegistryLibrary> self, GovernanceItem item,
                                                        GovernanceStore store, std::string visibility,
                                                        std::optional<std::int64_t> reviewedVersion)
{
    if (self->publishing() || self->m_busy.contains(item.url.string())
        || (item.registryID && self->m_busy.contains(*item.registryID)))
        throw QuorlError(operationInProgress);
    Operation holding(*self, item.registryID.value_or(item.url.string()), true);
    const std::optional<RegistryClient> client = registryClientOf(*self->m_account);
    if (!client)
        throw QuorlError(signInFirst);
    auto asking = self->m_account->token(true);
    const std::optional<std::string> token = co_await std::move(asking);
    if (!self)
        throw CancellationError();
    const std::optional<std::string> user = self->userID();
    if (!token || !user)
        throw QuorlError(signInFirst);
    store.verify(item);

    std::optional<std::int64_t> baseVersion;
    if (item.registryID) {
        baseVersion = reviewedVersion.value_or(item.version);
        auto fetched = fetching(self, *item.registryID);
        const RegistryPattern copy = co_await std::move(fetched);
        if (!self)
            throw CancellationError();
        if (copy.authorId != *user)
            throw QuorlError("Only the author can publish this pattern.");
        // The registry moved on since the person reviewed it; nothing is sent.
        if (*baseVersion != copy.version)
            throw RegistryHTTPError(409);
    }
    store.verify(item);
    const RegistryPublicationStore journal(self->m_services.journal);
    if (journal.read(item.url))
        throw QuorlError("A previous publication needs checking. Use Check publication before publishing again.");
    const QByteArray content = registryPublishContent(store, item, visibility);
    GovernanceItem requested = item;
    requested.visibility = visibility;
    RegistryPublication record{item.url,
                               *user,
                               item.name,
                               item.registryID,
                               baseVersion,
                               RegistryPattern::hash(item.content),
                               RegistryPattern::metadataHash(requested),
                               self->m_services.clock.now()};
    journal.write(record);

    RegistryPattern answer;
    try {
        auto sending = client->publish(content, item.registryID, baseVersion, *token);
        answer = co_await std::move(sending);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (isRegistryRefusal(failure)) {
            journal.remove(item.url);
            throw;
        }
        throw QuorlError("The publication outcome needs checking: " + errorDescription(failure)
                         + " Use Check publication; nothing will be resent automatically.");
    }
    if (!self)
        throw CancellationError();
    record.registryID = answer.id;
    journal.write(record);
    if (answer.authorId != *user)
        throw QuorlError("The registry returned an unexpected author. Refresh before continuing.");

    RegistryPattern cached = answer;
    cached.content = QString::fromUtf8(content).toStdString();
    cached.contentHash = answer.contentHash.value_or(record.bodyHash);
    self->m_remote[answer.id] = cached;
    Q_EMIT self->changed();

    const std::string published = "Published version " + std::to_string(answer.version);
    GovernanceItem written;
    try {
        written = recordRegistryPublication(store, answer, item, std::nullopt, self->m_services.updates);
    } catch (...) {
        throw QuorlError(published + ", but the local file could not be updated: "
                         + errorDescription(std::current_exception())
                         + " Your local edits are preserved. Use Check publication to reconcile it; do not publish "
                           "it again as a new pattern.");
    }
    try {
        journal.remove(item.url);
    } catch (...) {
        // The file already records the publication, so the opener takes the
        // new item; only the leftover record still needs settling.
        co_return RegistryPublished{written, published
                                                 + " and recorded it in the local file, but its pending publication "
                                                   "record could not be removed: "
                                                 + errorDescription(std::current_exception())
                                                 + " Use Check publication or Allow another publish to settle it."};
    }
    if (answer.metadataHash() != record.metadataHash)
        co_return RegistryPublished{
            written, published + ", but the registry retained different shared metadata. Your requested values "
                                 "remain locally as Changes to publish. Review the registry copy before publishing "
                                 "again."};
    co_return RegistryPublished{written, std::nullopt};
}

QCoro::Task<void> RegistryLibrary::remove(RegistryPattern pattern)
{
    return deleting(this, std::move(pattern));
}

QCoro::Task<void> RegistryLibrary::deleting(QPointer<RegistryLibrary> self, RegistryPattern pattern)
{
    const std::optional<std::string> user = self->userID();
    const std::optional<RegistryClient> client = registryClientOf(*self->m_account);
    if (self->publishing() || self->m_busy.contains(pattern.id) || !user || *user != pattern.authorId || !client)
        throw QuorlError(signInAsAuthor);
    // Held before the first wait, so nothing can start in between and the
    // quit guard sees the delete for its whole run.
    Operation holding(*self, pattern.id, true);
    auto asking = self->m_account->token(true);
    const std::optional<std::string> token = co_await std::move(asking);
    if (!self)
        throw CancellationError();
    if (!token)
        throw QuorlError(signInAsAuthor);
    auto fetched = fetching(self, pattern.id);
    const RegistryPattern current = co_await std::move(fetched);
    if (!self)
        throw CancellationError();
    const std::optional<std::string> stillSignedIn = self->userID();
    if (!stillSignedIn || current.authorId != *stillSignedIn || current.version != pattern.version)
        throw QuorlError("This pattern changed. Review the latest version before deleting it.");
    auto removing = client->remove(pattern.id, *token);
    co_await std::move(removing);
    if (!self)
        co_return;
    self->m_remote.erase(pattern.id);
    self->m_failures[pattern.id] = "Deleted from the registry. Local files have been retained.";
    Q_EMIT self->changed();
}

QCoro::Task<GovernanceItem> RegistryLibrary::recover(GovernanceItem item, GovernanceStore store)
{
    return recovering(this, std::move(item), std::move(store));
}

QCoro::Task<GovernanceItem> RegistryLibrary::recovering(QPointer<RegistryLibrary> self, GovernanceItem item,
                                                         GovernanceStore store)
{
    if (self->publishing())
        throw QuorlError(signInToCheck);
    const std::optional<RegistryPublication> record = self->pending(item);
    const std::optional<std::string> user = self->userID();
    const std::optional<RegistryClient> client = registryClientOf(*self->m_account);
    if (!record || !user || *user != record->author || !client)
        throw QuorlError(signInToCheck);
    Operation holding(*self, std::nullopt, true);
    auto asking = self->m_account->token(true);
    const std::optional<std::string> token = co_await std::move(asking);
    if (!self)
        throw CancellationError();

    std::string id;
    if (record->registryID) {
        id = *record->registryID;
    } else {
        auto searching = client->search(record->name, record->author, token);
        const RegistrySearchResult found = co_await std::move(searching);
        if (!self)
            throw CancellationError();
        std::vector<std::string> candidates;
        for (const RegistryPattern &result : found.patterns)
            if (result.name == record->name && result.authorId == record->author)
                candidates.push_back(result.id);
        if (candidates.size() != 1)
            throw QuorlError("No unique publication could be confirmed. Check My patterns before allowing another "
                             "publish. Nothing has been sent again.");
        id = candidates.front();
    }
    auto loading = client->pattern(id, token);
    const RegistryPattern current = co_await std::move(loading);
    if (!self)
        throw CancellationError();

    const std::int64_t expected = record->baseVersion.value_or(0) + 1;
    RegistryPattern candidate = current;
    if (current.version != expected) {
        auto asked = client->version(id, expected, token);
        candidate = co_await std::move(asked);
        if (!self)
            throw CancellationError();
    }
    if (!record->matches(candidate))
        throw QuorlError("The registry copy does not match the pending publication. Review My patterns before "
                         "allowing another publish. Your local file is unchanged.");
    const GovernanceItem written =
        recordRegistryPublication(store, candidate, item, record->bodyHash, self->m_services.updates);
    RegistryPublicationStore(self->m_services.journal).remove(item.url);
    self->m_remote[current.id] = current;
    Q_EMIT self->changed();
    co_return written;
}

} // namespace quorl
