#pragma once

#include "registry/registry_configuration.h"
#include "registry/registry_http.h"

#include <QCoro/QCoroTask>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

class QSettings;

namespace quorl {

class BrowserDesktop;
class Clock;
class GovernanceUpdates;
class RegistryLibrary;
class SecretStore;

// The program's one registry library and what it is made of: the shipped
// configuration (none when the build ships no file), the secret store and
// the journal folder. The library and the secret store are made on first
// use, since asking the session bus for a secret store can start the
// keyring daemon.
class SharedRegistry {
public:
    struct Services {
        Clock &clock;
        BrowserDesktop &desktop;
        QSettings *defaults = nullptr;
        std::optional<RegistryConfiguration> configuration;
        std::function<std::unique_ptr<SecretStore>()> makeSecrets;
        std::filesystem::path journal;
        GovernanceUpdates *updates = nullptr;
        RegistryHTTP http;
        // Told when the keyring did not answer the start's read in time.
        std::function<void(const std::string &)> reportKeyringSilent = {};
    };

    explicit SharedRegistry(Services services);
    ~SharedRegistry();
    SharedRegistry(const SharedRegistry &) = delete;
    SharedRegistry &operator=(const SharedRegistry &) = delete;

    // The shipped configuration in the resources folder, or none.
    static std::optional<RegistryConfiguration> shipped(const std::filesystem::path &resources);

    const std::optional<RegistryConfiguration> &configuration() const { return m_services.configuration; }
    RegistryLibrary &library();
    // While a publish, delete or publication check runs; the quit guard asks.
    bool publishing() const;
    // The setup checks' count of the person's own patterns, through a private
    // account; empty without a configuration, so nothing is asked.
    std::function<QCoro::Task<std::optional<int>>()> patternCount();

private:
    SecretStore &secrets();

    Services m_services;
    std::unique_ptr<SecretStore> m_secrets;
    std::unique_ptr<RegistryLibrary> m_library;
};

} // namespace quorl
