#include "registry/registry_account.h"

#include "core/json/json_value.h"
#include "core/processes/cancellation_token.h"
#include "core/processes/serial_executor.h"
#include "core/quorl_error.h"
#include "core/time/clock.h"
#include "platform/secrets/secret_store.h"
#include "registry/registry_browser_login.h"
#include "registry/registry_keychain.h"
#include "registry/registry_pkce.h"
#include "registry/registry_wait.h"

#include <QNetworkRequest>
#include <QSettings>
#include <QUrl>

namespace quorl {

namespace {

constexpr const char *useTestDefault = "registry.useTest";
// A token this close to its expiry is refreshed before it is handed out.
constexpr auto registryTokenMargin = std::chrono::seconds(60);

// The desktop's secret store holds a call while it asks the person to
// unlock their keyring, for as long as the person takes: every call runs
// on one worker of its own, in the order made, never on the main thread.
SerialExecutor &secretStoreWorker()
{
    static SerialExecutor worker;
    return worker;
}

// Ends the wait with what a keyring job on the worker gave.
QCoro::Task<void> runKeyringJob(std::shared_ptr<RegistryWait> wait, std::function<std::optional<RegistryTokens>()> job)
{
    try {
        auto running = secretStoreWorker().run<std::optional<RegistryTokens>>(std::move(job));
        std::optional<RegistryTokens> tokens = co_await std::move(running);
        wait->succeed(std::move(tokens));
    } catch (...) {
        wait->fail(std::current_exception());
    }
}

// A keyring job, waited for no longer than the limit: a keyring that never
// answers leaves its job on the worker, and the sign-in says why it waits.
QCoro::Task<std::optional<RegistryTokens>> keyringCall(Clock &clock, std::function<std::optional<RegistryTokens>()> job)
{
    auto wait = std::make_shared<RegistryWait>();
    [[maybe_unused]] auto running = runKeyringJob(wait, std::move(job));
    const TimerHandle limit = clock.schedule(RegistryAccount::keyringTimeLimit, [weak = std::weak_ptr(wait)] {
        if (const auto waiting = weak.lock())
            waiting->fail(std::make_exception_ptr(QuorlError(RegistryAccount::keyringSilent)));
    });
    auto waiting = wait->wait();
    co_return co_await std::move(waiting);
}

QCoro::Task<std::optional<RegistryTokens>> readTokens(Clock &clock, SecretStore &store, std::string service)
{
    return keyringCall(clock, [kept = &store, service] { return RegistryKeychain(*kept, service).read(); });
}

QCoro::Task<void> saveTokens(Clock &clock, SecretStore &store, std::string service, RegistryTokens tokens)
{
    auto saving = keyringCall(clock, [kept = &store, service, tokens]() -> std::optional<RegistryTokens> {
        RegistryKeychain(*kept, service).save(tokens);
        return std::nullopt;
    });
    co_await std::move(saving);
}

QCoro::Task<void> removeTokens(Clock &clock, SecretStore &store, std::string service)
{
    auto removing = keyringCall(clock, [kept = &store, service]() -> std::optional<RegistryTokens> {
        RegistryKeychain(*kept, service).remove();
        return std::nullopt;
    });
    co_await std::move(removing);
}

std::optional<RegistryConfiguration> registryTestVariant(const RegistryConfiguration &bundled)
{
    if (!bundled.testAPIURL)
        return std::nullopt;
    RegistryConfiguration test = bundled;
    test.apiURL = *bundled.testAPIURL;
    return test;
}

std::string registryFailureText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const RegistryHTTPError &failure) {
        return failure.message();
    } catch (...) {
        return errorDescription(std::current_exception());
    }
}

bool isRegistryCancellation(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const CancellationError &) {
        return true;
    } catch (...) {
        return false;
    }
}

// Trades a grant for tokens at the sign-in server under `base`.
QCoro::Task<RegistryTokenResponse> registryExchange(RegistryHTTP http, std::string base,
                                                    RegistryConfiguration configuration,
                                                    std::map<std::string, std::string> fields)
{
    configuration.validate();
    QNetworkRequest request(QUrl(QString::fromStdString(base + "/oauth/token"), QUrl::StrictMode));
    request.setRawHeader("Content-Type", "application/json");
    JSONValue body = JSONValue::makeObject();
    for (const auto &[name, value] : fields)
        body.set(name, value);
    const std::string encoded = body.encode();
    auto sending = http.send(request, "POST", QByteArray::fromStdString(encoded));
    const JSONValue answer = co_await std::move(sending);
    co_return RegistryTokenResponse::decode(answer);
}

} // namespace

RegistryAccount::RegistryAccount(std::optional<RegistryConfiguration> configuration, Services services)
    : m_services(std::move(services)), m_bundled(std::move(configuration)), m_configuration(m_bundled)
{
    const bool wantsTest = m_services.defaults && m_services.defaults->value(QLatin1String(useTestDefault), false).toBool();
    if (wantsTest && m_bundled)
        if (auto test = registryTestVariant(*m_bundled)) {
            m_configuration = std::move(test);
            m_usingTest = true;
        }
}

RegistryAccount::~RegistryAccount()
{
    // A sign-in still waiting for the browser ends as cancelled. Its login
    // stays until the sign-in has resumed: the login's end reaches the
    // sign-in on the loop's next turn, and deleted with the account it
    // would take that turn with it and leave the sign-in waiting for ever.
    if (m_login) {
        m_login->setParent(nullptr);
        m_login->cancel();
        m_login->deleteLater();
    }
}

bool RegistryAccount::awaitingKeyring() const
{
    return m_restoring && !m_restoring->isDone();
}

std::string RegistryAccount::storageNotice() const
{
    return m_services.secrets.notice();
}

RegistryBrowserLogin *RegistryAccount::login() const
{
    return m_login;
}

std::string RegistryAccount::signInBase(const RegistryConfiguration &configuration) const
{
    return m_services.signInBase.empty() ? "https://" + configuration.domain : m_services.signInBase;
}

void RegistryAccount::setError(std::optional<std::string> error)
{
    m_error = std::move(error);
    Q_EMIT changed();
}

QCoro::Task<void> RegistryAccount::restore()
{
    return restoring(this);
}

QCoro::Task<void> RegistryAccount::restoring(QPointer<RegistryAccount> self)
{
    if (!self->m_configuration)
        co_return;
    if (!self->m_restoring) {
        if (self->m_loaded)
            co_return;
        self->m_loaded = true;
        self->m_restoring = std::make_shared<RegistryWait>();
        [[maybe_unused]] auto running = runRestore(self, *self->m_configuration, self->m_restoring);
        if (self && self->awaitingKeyring())
            Q_EMIT self->changed();
    }
    // Held while it waits: the account may go meanwhile, and the restore
    // that runs still ends the wait.
    const std::shared_ptr<RegistryWait> restored = self->m_restoring;
    co_await restored->wait();
}

QCoro::Task<void> RegistryAccount::runRestore(QPointer<RegistryAccount> self, RegistryConfiguration configuration,
                                              std::shared_ptr<RegistryWait> restored)
{
    try {
        auto reading = readTokens(self->m_services.clock, self->m_services.secrets, registryTokenService(configuration));
        std::optional<RegistryTokens> stored = co_await std::move(reading);
        if (self) {
            self->m_tokens = std::move(stored);
            if (self->m_tokens) {
                auto identified = identifying(self);
                co_await std::move(identified);
            }
        }
    } catch (...) {
        if (self && !isRegistryCancellation(std::current_exception())) {
            const std::string failure = registryFailureText(std::current_exception());
            self->setError(failure);
            if (failure == keyringSilent && self->m_services.reportKeyringSilent)
                self->m_services.reportKeyringSilent(failure);
        }
    }
    restored->succeed();
    if (self)
        Q_EMIT self->changed();
}

QCoro::Task<void> RegistryAccount::identify()
{
    return identifying(this);
}

QCoro::Task<void> RegistryAccount::identifying(QPointer<RegistryAccount> self)
{
    const QUuid generation = self->m_generation;
    if (!self->m_configuration)
        co_return;
    auto asking = accessToken(self, true);
    const std::optional<std::string> access = co_await std::move(asking);
    if (!self)
        throw CancellationError();
    if (!access || !self->m_configuration)
        co_return;
    const RegistryClient client(*self->m_configuration, self->m_services.http);
    auto asked = client.me(*access);
    const RegistryUser found = co_await std::move(asked);
    if (!self || generation != self->m_generation)
        throw CancellationError();
    if (self->identityWillChange)
        self->identityWillChange();
    self->m_user = found;
    Q_EMIT self->changed();
}

QCoro::Task<std::optional<std::string>> RegistryAccount::token(bool required)
{
    return accessToken(this, required);
}

QCoro::Task<std::optional<std::string>> RegistryAccount::accessToken(QPointer<RegistryAccount> self, bool required)
{
    if (!self->m_tokens) {
        if (required)
            throw QuorlError("Sign in to Quorl first.");
        co_return std::nullopt;
    }
    if (self->m_tokens->expiresAt - self->m_services.clock.now() > registryTokenMargin)
        co_return std::optional<std::string>(self->m_tokens->accessToken);
    if (!self->m_configuration || !self->m_tokens->refreshToken)
        throw QuorlError("Your Quorl sign-in expired. Sign in again.");
    const QUuid generation = self->m_generation;
    const RegistryConfiguration configuration = *self->m_configuration;
    if (!self->m_refreshing) {
        self->m_refreshing = std::make_shared<RegistryWait>();
        [[maybe_unused]] auto running =
            runRefresh(self, configuration, *self->m_tokens->refreshToken, self->m_refreshing);
    }
    const std::shared_ptr<RegistryWait> refreshing = self->m_refreshing;
    std::optional<RegistryTokens> fresh;
    try {
        fresh = co_await refreshing->wait();
    } catch (...) {
        if (self && generation == self->m_generation && self->m_refreshing == refreshing)
            self->m_refreshing = nullptr;
        throw;
    }
    if (!self || generation != self->m_generation)
        throw CancellationError();
    try {
        auto saving = saveTokens(self->m_services.clock, self->m_services.secrets, registryTokenService(configuration), *fresh);
        co_await std::move(saving);
    } catch (...) {
        if (self && self->m_refreshing == refreshing)
            self->m_refreshing = nullptr;
        throw;
    }
    if (!self || generation != self->m_generation)
        throw CancellationError();
    self->m_tokens = fresh;
    if (self->m_refreshing == refreshing)
        self->m_refreshing = nullptr;
    co_return fresh->accessToken;
}

QCoro::Task<void> RegistryAccount::runRefresh(QPointer<RegistryAccount> self, RegistryConfiguration configuration,
                                              std::string refreshToken, std::shared_ptr<RegistryWait> refreshing)
{
    try {
        // Named first: GCC 12 cannot keep a braced argument of a call it
        // awaits in the same expression.
        std::map<std::string, std::string> fields{
            {"grant_type", "refresh_token"}, {"client_id", configuration.clientID}, {"refresh_token", refreshToken}};
        auto exchanging = registryExchange(self->m_services.http, self->signInBase(configuration), configuration,
                                           std::move(fields));
        const RegistryTokenResponse answer = co_await std::move(exchanging);
        // Whoever waits for the refresh is told, the account gone or not.
        if (!self)
            throw CancellationError();
        refreshing->succeed(answer.tokens(refreshToken, self->m_services.clock.now()));
    } catch (...) {
        refreshing->fail(std::current_exception());
    }
}

QCoro::Task<bool> RegistryAccount::signIn()
{
    return signingIn(this);
}

QCoro::Task<bool> RegistryAccount::signingIn(QPointer<RegistryAccount> self)
{
    if (self->m_busy)
        co_return false;
    if (!self->m_configuration) {
        self->setError("Quorl sign-in is not configured in this build.");
        co_return false;
    }
    const RegistryConfiguration configuration = *self->m_configuration;
    // The exchange after the browser's answer needs neither the account
    // nor its services.
    const RegistryHTTP http = self->m_services.http;
    const std::string base = self->signInBase(configuration);
    self->m_busy = true;
    self->m_error.reset();
    Q_EMIT self->changed();
    const QUuid generation = self->m_generation;
    std::exception_ptr failure;
    try {
        const RegistryPKCE proof = RegistryPKCE::make();
        self->m_login = new RegistryBrowserLogin(self->m_services.clock, self->m_services.desktop,
                                                 self->m_services.loopbackPort);
        self->m_login->setParent(self);
        QPointer<RegistryBrowserLogin> login = self->m_login;
        auto starting = login->start(configuration, proof, base);
        const std::string code = co_await std::move(starting);
        std::map<std::string, std::string> fields{{"grant_type", "authorization_code"},
                                                  {"client_id", configuration.clientID},
                                                  {"code", code},
                                                  {"code_verifier", proof.verifier},
                                                  {"redirect_uri", configuration.redirectURI}};
        auto exchanging = registryExchange(http, base, configuration, std::move(fields));
        const RegistryTokenResponse answer = co_await std::move(exchanging);
        if (!self)
            co_return false;
        const RegistryTokens tokens = answer.tokens(std::nullopt, self->m_services.clock.now());
        if (!self->m_configuration)
            throw QuorlError("Registry unavailable.");
        const RegistryClient client(*self->m_configuration, self->m_services.http);
        auto asked = client.me(tokens.accessToken);
        const RegistryUser found = co_await std::move(asked);
        if (!self)
            co_return false;
        if (generation != self->m_generation)
            throw CancellationError();
        auto saving = saveTokens(self->m_services.clock, self->m_services.secrets, registryTokenService(configuration), tokens);
        co_await std::move(saving);
        if (!self)
            co_return false;
        if (generation != self->m_generation)
            throw CancellationError();
        if (self->identityWillChange)
            self->identityWillChange();
        self->m_tokens = tokens;
        self->m_user = found;
        self->m_loaded = true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return false;
    if (failure && !isRegistryCancellation(failure))
        self->m_error = registryFailureText(failure);
    self->m_busy = false;
    if (self->m_login)
        self->m_login->deleteLater();
    self->m_login = nullptr;
    Q_EMIT self->changed();
    co_return !failure;
}

void RegistryAccount::resetIdentity()
{
    m_generation = QUuid::createUuid();
    if (m_refreshing)
        m_refreshing->fail(std::make_exception_ptr(CancellationError()));
    m_refreshing = nullptr;
    if (identityWillChange)
        identityWillChange();
}

QCoro::Task<void> RegistryAccount::signOut()
{
    return signingOut(this);
}

QCoro::Task<void> RegistryAccount::signingOut(QPointer<RegistryAccount> self)
{
    if (self->m_busy || !self->m_configuration)
        co_return;
    // A refresh under way must not store its tokens again once the item
    // is gone.
    self->resetIdentity();
    try {
        auto removing = removeTokens(self->m_services.clock, self->m_services.secrets, registryTokenService(*self->m_configuration));
        co_await std::move(removing);
    } catch (...) {
        if (self)
            self->setError(registryFailureText(std::current_exception()));
        co_return;
    }
    if (!self)
        co_return;
    self->m_tokens.reset();
    self->m_user.reset();
    self->m_error.reset();
    Q_EMIT self->changed();
}

QCoro::Task<void> RegistryAccount::useTest(bool wanted)
{
    return switchingAPI(this, wanted);
}

QCoro::Task<void> RegistryAccount::switchingAPI(QPointer<RegistryAccount> self, bool wanted)
{
    if (self->m_busy || wanted == self->m_usingTest || !self->m_bundled)
        co_return;
    const std::optional<RegistryConfiguration> target =
        wanted ? registryTestVariant(*self->m_bundled) : self->m_bundled;
    if (!target)
        co_return;
    auto restored = restoring(self);
    co_await std::move(restored);
    if (!self)
        co_return;
    self->resetIdentity();
    self->m_user.reset();
    self->m_error.reset();
    self->m_configuration = target;
    self->m_usingTest = wanted;
    if (self->m_services.defaults)
        self->m_services.defaults->setValue(QLatin1String(useTestDefault), wanted);
    // Each API keeps its own sign-in: the other API's tokens are never
    // carried over, so a bearer token only ever goes to the API it was
    // issued for.
    self->m_tokens.reset();
    Q_EMIT self->changed();
    try {
        auto reading = readTokens(self->m_services.clock, self->m_services.secrets, registryTokenService(*target));
        std::optional<RegistryTokens> stored = co_await std::move(reading);
        if (!self)
            co_return;
        self->m_tokens = std::move(stored);
        if (self->m_tokens) {
            auto identified = identifying(self);
            co_await std::move(identified);
        }
    } catch (...) {
        if (self && !isRegistryCancellation(std::current_exception()))
            self->setError(registryFailureText(std::current_exception()));
    }
}

QCoro::Task<std::optional<int>> RegistryAccount::patternCount(std::optional<RegistryConfiguration> configuration,
                                                              Services services)
{
    if (!configuration)
        co_return std::nullopt;
    RegistryAccount account(std::move(configuration), std::move(services));
    co_await account.restore();
    if (!account.user() || !account.configuration())
        co_return std::nullopt;
    try {
        const std::optional<std::string> accessToken = co_await account.token(false);
        const RegistrySearchResult found = co_await RegistryClient(*account.configuration(), account.http())
                                               .search("", account.user()->userId, accessToken);
        co_return int(found.total);
    } catch (...) {
        co_return std::nullopt;
    }
}

} // namespace quorl
