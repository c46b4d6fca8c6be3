#pragma once

#include "registry/registry_client.h"
#include "registry/registry_configuration.h"
#include "registry/registry_http.h"
#include "registry/registry_tokens.h"

#include <QObject>
#include <QPointer>
#include <QUuid>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QSettings;

namespace quorl {

class BrowserDesktop;
class Clock;
class RegistryBrowserLogin;
class RegistryWait;
class SecretStore;

// The person's sign-in to the pattern registry: the configuration in force
// (the shipped one or its test variant), the tokens the secret store keeps,
// the signed-in user, and what the account views show. Main thread only.
class RegistryAccount : public QObject {
    Q_OBJECT

public:
    struct Services {
        Clock &clock;
        BrowserDesktop &desktop;
        SecretStore &secrets;
        // Holds "registry.useTest"; none reads it as false.
        QSettings *defaults = nullptr;
        RegistryHTTP http;
        // Tests only: the sign-in server's base instead of "https://" +
        // domain (a domain takes no port), and the loopback port.
        std::string signInBase;
        quint16 loopbackPort = 3000;
        // Told the sentence when the keyring did not answer the start's
        // read of the stored sign-in in time.
        std::function<void(const std::string &)> reportKeyringSilent = {};
    };

    // How long a call to the desktop's keyring is waited for, and what the
    // sign-in says once that has passed.
    static constexpr std::chrono::seconds keyringTimeLimit{10};
    static constexpr const char *keyringSilent =
        "The desktop’s keyring did not answer in 10 seconds, so your Quorl registry sign-in waits on it. Unlock "
        "the keyring or start its secret service, then restart Quorl.";

    RegistryAccount(std::optional<RegistryConfiguration> configuration, Services services);
    ~RegistryAccount() override;

    const std::optional<RegistryUser> &user() const { return m_user; }
    bool busy() const { return m_busy; }
    // Whether the start's read of the stored sign-in still waits on the
    // desktop's keyring.
    bool awaitingKeyring() const;
    const std::optional<std::string> &error() const { return m_error; }
    bool usingTest() const { return m_usingTest; }
    bool hasTest() const { return m_bundled && m_bundled->testAPIURL; }
    const std::optional<RegistryConfiguration> &configuration() const { return m_configuration; }
    const RegistryHTTP &http() const { return m_services.http; }
    // Where the sign-in is kept, when that is weaker than the desktop's
    // secret store: a sentence for the account line and the Accounts
    // settings; empty otherwise.
    std::string storageNotice() const;
    // The browser sign-in while one runs; the account views cancel it.
    RegistryBrowserLogin *login() const;
    // Called just before the signed-in identity changes.
    std::function<void()> identityWillChange;

    // Reads the stored sign-in once per account; never fails.
    QCoro::Task<void> restore();
    QCoro::Task<void> identify();
    // The access token, refreshed first when it has a minute or less left;
    // one refresh serves every caller waiting meanwhile.
    QCoro::Task<std::optional<std::string>> token(bool required);
    QCoro::Task<bool> signIn();
    // Forgets the sign-in here; nothing is revoked on the server.
    QCoro::Task<void> signOut();
    QCoro::Task<void> useTest(bool wanted);

    // The number of the signed-in person's own patterns, through a private
    // account; none when not configured, not signed in or on any failure.
    static QCoro::Task<std::optional<int>> patternCount(std::optional<RegistryConfiguration> configuration,
                                                        Services services);

Q_SIGNALS:
    void changed();

private:
    // The waits of the coroutines above: each holds only values and reaches
    // the account through `self`, which an account gone meanwhile leaves
    // empty.
    static QCoro::Task<void> restoring(QPointer<RegistryAccount> self);
    static QCoro::Task<void> identifying(QPointer<RegistryAccount> self);
    static QCoro::Task<std::optional<std::string>> accessToken(QPointer<RegistryAccount> self, bool required);
    static QCoro::Task<bool> signingIn(QPointer<RegistryAccount> self);
    static QCoro::Task<void> signingOut(QPointer<RegistryAccount> self);
    static QCoro::Task<void> switchingAPI(QPointer<RegistryAccount> self, bool wanted);
    static QCoro::Task<void> runRestore(QPointer<RegistryAccount> self, RegistryConfiguration configuration,
                                        std::shared_ptr<RegistryWait> restored);
    static QCoro::Task<void> runRefresh(QPointer<RegistryAccount> self, RegistryConfiguration configuration,
                                        std::string refreshToken, std::shared_ptr<RegistryWait> refreshing);
    void resetIdentity();
    void setError(std::optional<std::string> error);
    std::string signInBase(const RegistryConfiguration &configuration) const;

    Services m_services;
    std::optional<RegistryConfiguration> m_bundled;
    std::optional<RegistryConfiguration> m_configuration;
    std::optional<RegistryUser> m_user;
    bool m_busy = false;
    std::optional<std::string> m_error;
    bool m_usingTest = false;
    std::optional<RegistryTokens> m_tokens;
    QPointer<RegistryBrowserLogin> m_login;
    bool m_loaded = false;
    QUuid m_generation = QUuid::createUuid();
    // Shared with the work that ends them and every waiter, so a wait ends
    // even when the account goes first.
    std::shared_ptr<RegistryWait> m_refreshing;
    std::shared_ptr<RegistryWait> m_restoring;
};

} // namespace quorl
