#include "registry/shared_registry.h"

#include "platform/secrets/secret_store.h"
#include "registry/registry_account.h"
#include "registry/registry_library.h"

namespace quorl {

SharedRegistry::SharedRegistry(Services services) : m_services(std::move(services)) {}

SharedRegistry::~SharedRegistry() = default;

std::optional<RegistryConfiguration> SharedRegistry::shipped(const std::filesystem::path &resources)
{
    try {
        return RegistryConfiguration::bundled(resources);
    } catch (const std::exception &) {
        // A build without the file has no registry; every call says so.
        return std::nullopt;
    }
}

SecretStore &SharedRegistry::secrets()
{
    if (!m_secrets)
        m_secrets = m_services.makeSecrets();
    return *m_secrets;
}

RegistryLibrary &SharedRegistry::library()
{
    if (!m_library)
        m_library = std::make_unique<RegistryLibrary>(
            std::make_unique<RegistryAccount>(
                m_services.configuration,
                RegistryAccount::Services{m_services.clock, m_services.desktop, secrets(), m_services.defaults,
                                          m_services.http, {}, 3000, m_services.reportKeyringSilent}),
            RegistryLibrary::Services{m_services.clock, m_services.journal, m_services.updates});
    return *m_library;
}

bool SharedRegistry::publishing() const
{
    return m_library && m_library->publishing();
}

std::function<QCoro::Task<std::optional<int>>()> SharedRegistry::patternCount()
{
    if (!m_services.configuration)
        return {};
    return [this] {
        return RegistryAccount::patternCount(m_services.configuration,
                                             {m_services.clock, m_services.desktop, secrets(), m_services.defaults,
                                              m_services.http, {}, 3000, m_services.reportKeyringSilent});
    };
}

} // namespace quorl
