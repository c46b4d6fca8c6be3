#include "platform/secrets/desktop_secret_store.h"

#include "platform/secrets/libsecret_store.h"
#include "platform/secrets/owner_file_secret_store.h"

namespace quorl {

DesktopSecretStore::DesktopSecretStore(std::filesystem::path fallbackFile, std::function<bool()> serviceAnswers)
    : m_fallbackFile(std::move(fallbackFile)), m_serviceAnswers(std::move(serviceAnswers))
{
}

DesktopSecretStore::~DesktopSecretStore() = default;

SecretStore &DesktopSecretStore::chosen()
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_chosen)
            return *m_chosen;
    }
    // Asked without the lock, so the notice stays readable while the bus
    // is waited on.
    std::unique_ptr<SecretStore> made;
    if (m_serviceAnswers())
        made = std::make_unique<LibsecretStore>();
    else
        made = std::make_unique<OwnerFileSecretStore>(m_fallbackFile);
    const std::lock_guard lock(m_mutex);
    m_chosen = std::move(made);
    return *m_chosen;
}

SecretStoreStatus DesktopSecretStore::lookup(const std::string &service, const std::string &account)
{
    return chosen().lookup(service, account);
}

SecretStoreStatus DesktopSecretStore::update(const std::string &service, const std::string &account,
                                             const std::string &secret)
{
    return chosen().update(service, account, secret);
}

SecretStoreStatus DesktopSecretStore::add(const std::string &service, const std::string &account,
                                          const std::string &secret)
{
    return chosen().add(service, account, secret);
}

SecretStoreStatus DesktopSecretStore::erase(const std::string &service, const std::string &account)
{
    return chosen().erase(service, account);
}

std::string DesktopSecretStore::notice() const
{
    const std::lock_guard lock(m_mutex);
    return m_chosen ? m_chosen->notice() : std::string();
}

} // namespace quorl
