#include "registry/registry_keychain.h"

#include "core/quorl_error.h"
#include "platform/secrets/secret_store.h"
#include "registry/registry_tokens.h"

namespace quorl {

namespace {

std::string secretStoreSentence(const char *opening, int code)
{
    return std::string(opening) + " (" + std::to_string(code) + ").";
}

} // namespace

RegistryKeychain::RegistryKeychain(SecretStore &store, std::string service)
    : m_store(&store), m_service(std::move(service))
{
}

std::optional<RegistryTokens> RegistryKeychain::read() const
{
    const SecretStoreStatus status = m_store->lookup(m_service, registryTokenAccount);
    switch (status.outcome) {
    case SecretStoreStatus::Outcome::notFound: return std::nullopt;
    case SecretStoreStatus::Outcome::done: return RegistryTokens::fromStoredJSON(status.secret);
    case SecretStoreStatus::Outcome::failed: break;
    }
    throw QuorlError(secretStoreSentence("Cannot read the native Quorl sign-in from the secret store", status.code));
}

void RegistryKeychain::save(const RegistryTokens &tokens) const
{
    const std::string stored = tokens.storedJSON();
    const SecretStoreStatus updated = m_store->update(m_service, registryTokenAccount, stored);
    if (updated.outcome == SecretStoreStatus::Outcome::done)
        return;
    if (updated.outcome == SecretStoreStatus::Outcome::failed)
        throw QuorlError(secretStoreSentence("Cannot update Quorl sign-in in the secret store", updated.code));
    const SecretStoreStatus added = m_store->add(m_service, registryTokenAccount, stored);
    if (added.outcome != SecretStoreStatus::Outcome::done)
        throw QuorlError(secretStoreSentence("Cannot save Quorl sign-in to the secret store", added.code));
}

void RegistryKeychain::remove() const
{
    const SecretStoreStatus status = m_store->erase(m_service, registryTokenAccount);
    if (status.outcome == SecretStoreStatus::Outcome::failed)
        throw QuorlError(secretStoreSentence("Cannot remove native Quorl sign-in", status.code));
}

} // namespace quorl
