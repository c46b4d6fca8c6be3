#include "registry/registry_account.h"

#include "core/json/json_value.h"
#include "core/processes/cancellation_token.h"
#include "core/processes/serial_executor.h"
#include "core/quorl_error.h"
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

QCoro::Task<std::optional<RegistryTokens>> readTokens(SecretStore &store, std::string service)
{
    return secretStoreWorker().run<std::optional<RegistryTokens>>(
        [kept = &store, service] { return RegistryKeychain(*kept, service).read(); });
}

QCoro::Task<void> saveTokens(SecretStore &store, std::string service, RegistryTokens tokens)
{
    return secretStoreWorker().run<void>(
        [kept = &store, service, tokens] { RegistryKeychain(*kept, service).save(tokens); });
}

QCoro::Task<void> removeTokens(SecretStore &store, std::string service)
{
    return secretStoreWorker().run<void>([kept = &store, service] { RegistryKeychain(*kept, service).remove(); });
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

RegistryAccount::~RegistryAccount() = default;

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
    if (!m_configuration)
        co_return;
    if (!m_restoring) {
        if (m_loaded)
            co_return;
        m_loaded = true;
        m_restoring = std::make_shared<RegistryWait>();
        [[maybe_unused]] auto running = runRestore(*m_configuration, m_restoring);
    }
    // Held while it waits: the account may go meanwhile, and the restore
    // that runs still ends the wait.
    const std::shared_ptr<RegistryWait> restoring = m_restoring;
    co_await restoring->wait();
}

QCoro::Task<void> RegistryAccount::runRestore(RegistryConfiguration configuration,
                                              std::shared_ptr<RegistryWait> restoring)
{
    QPointer<RegistryAccount> self(this);
    try {
        auto reading = readTokens(m_services.secrets, registryTokenService(configuration));
        std::optional<RegistryTokens> stored = co_await std::move(reading);
        if (self) {
            m_tokens = std::move(stored);
            if (m_tokens)
                co_await identify();
        }
    } catch (...) {
        if (self && !isRegistryCancellation(std::current_exception()))
            setError(registryFailureText(std::current_exception()));
    }
    restoring->succeed();
}

QCoro::Task<void> RegistryAccount::identify()
{
    const QUuid generation = m_generation;
    if (!m_configuration)
        co_return;
    const std::optional<std::string> accessToken = co_await token(true);
    if (!accessToken || !m_configuration)
        co_return;
    QPointer<RegistryAccount> self(this);
    const RegistryUser found = co_await RegistryClient(*m_configuration, m_services.http).me(*accessToken);
    if (!self || generation != m_generation)
        throw CancellationError();
    if (identityWillChange)
        identityWillChange();
    m_user = found;
    Q_EMIT changed();
}

QCoro::Task<std::optional<std::string>> RegistryAccount::token(bool required)
{
    if (!m_tokens) {
        if (required)
            throw QuorlError("Sign in to Quorl first.");
        co_return std::nullopt;
    }
    if (m_tokens->expiresAt - m_services.clock.now() > registryTokenMargin)
        co_return std::optional<std::string>(m_tokens->accessToken);
    if (!m_configuration || !m_tokens->refreshToken)
        throw QuorlError("Your Quorl sign-in expired. Sign in again.");
    const QUuid generation = m_generation;
    const RegistryConfiguration configuration = *m_configuration;
    if (!m_refreshing) {
        m_refreshing = std::make_shared<RegistryWait>();
        [[maybe_unused]] auto running = runRefresh(configuration, *m_tokens->refreshToken, m_refreshing);
    }
    const std::shared_ptr<RegistryWait> refreshing = m_refreshing;
    QPointer<RegistryAccount> self(this);
    std::optional<RegistryTokens> fresh;
    try {
        fresh = co_await refreshing->wait();
    } catch (...) {
        if (self && generation == m_generation && m_refreshing == refreshing)
            m_refreshing = nullptr;
        throw;
    }
    if (!self || generation != m_generation)
        throw CancellationError();
    try {
        auto saving = saveTokens(m_services.secrets, registryTokenService(configuration), *fresh);
        co_await std::move(saving);
    } catch (...) {
        if (self && m_refreshing == refreshing)
            m_refreshing = nullptr;
        throw;
    }
    if (!self || generation != m_generation)
        throw CancellationError();
    m_tokens = fresh;
    if (m_refreshing == refreshing)
        m_refreshing = nullptr;
    co_return fresh->accessToken;
}

QCoro::Task<void> RegistryAccount::runRefresh(RegistryConfiguration configuration, std::string refreshToken,
                                              std::shared_ptr<RegistryWait> refreshing)
{
    QPointer<RegistryAccount> self(this);
    try {
        // Named first: GCC 12 cannot keep a braced argument of a call it
        // awaits in the same expression.
        std::map<std::string, std::string> fields{
            {"grant_type", "refresh_token"}, {"client_id", configuration.clientID}, {"refresh_token", refreshToken}};
        auto exchanging = exchange(configuration, std::move(fields));
        const RegistryTokenResponse answer = co_await std::move(exchanging);
        // Whoever waits for the refresh is told, the account gone or not.
        if (!self)
            throw CancellationError();
        refreshing->succeed(answer.tokens(refreshToken, m_services.clock.now()));
    } catch (...) {
        refreshing->fail(std::current_exception());
    }
}

QCoro::Task<RegistryTokenResponse> RegistryAccount::exchange(RegistryConfiguration configuration,
                                                             std::map<std::string, std::string> fields) const
{
    configuration.validate();
    QNetworkRequest request(QUrl(QString::fromStdString(signInBase(configuration) + "/oauth/token"), QUrl::StrictMode));
    request.setRawHeader("Content-Type", "application/json");
    JSONValue body = JSONValue::makeObject();
    for (const auto &[name, value] : fields)
        body.set(name, value);
    const std::string encoded = body.encode();
    const JSONValue answer = co_await m_services.http.send(request, "POST", QByteArray::fromStdString(encoded));
    co_return RegistryTokenResponse::decode(answer);
}

QCoro::Task<bool> RegistryAccount::signIn()
{
    if (m_busy)
        co_return false;
    if (!m_configuration) {
        setError("Quorl sign-in is not configured in this build.");
        co_return false;
    }
    const RegistryConfiguration configuration = *m_configuration;
    m_busy = true;
    m_error.reset();
    Q_EMIT changed();
    const QUuid generation = m_generation;
    QPointer<RegistryAccount> self(this);
    std::exception_ptr failure;
    try {
        const RegistryPKCE proof = RegistryPKCE::make();
        m_login = new RegistryBrowserLogin(m_services.clock, m_services.desktop, m_services.loopbackPort);
        m_login->setParent(this);
        QPointer<RegistryBrowserLogin> login = m_login;
        auto starting = login->start(configuration, proof, signInBase(configuration));
        const std::string code = co_await std::move(starting);
        std::map<std::string, std::string> fields{{"grant_type", "authorization_code"},
                                                  {"client_id", configuration.clientID},
                                                  {"code", code},
                                                  {"code_verifier", proof.verifier},
                                                  {"redirect_uri", configuration.redirectURI}};
        auto exchanging = exchange(configuration, std::move(fields));
        const RegistryTokenResponse answer = co_await std::move(exchanging);
        if (!self)
            co_return false;
        const RegistryTokens tokens = answer.tokens(std::nullopt, m_services.clock.now());
        if (!m_configuration)
            throw QuorlError("Registry unavailable.");
        const RegistryUser found = co_await RegistryClient(*m_configuration, m_services.http).me(tokens.accessToken);
        if (!self)
            co_return false;
        if (generation != m_generation)
            throw CancellationError();
        auto saving = saveTokens(m_services.secrets, registryTokenService(configuration), tokens);
        co_await std::move(saving);
        if (!self)
            co_return false;
        if (generation != m_generation)
            throw CancellationError();
        if (identityWillChange)
            identityWillChange();
        m_tokens = tokens;
        m_user = found;
        m_loaded = true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return false;
    if (failure && !isRegistryCancellation(failure))
        m_error = registryFailureText(failure);
    m_busy = false;
    if (m_login)
        m_login->deleteLater();
    m_login = nullptr;
    Q_EMIT changed();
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
    if (m_busy || !m_configuration)
        co_return;
    // A refresh under way must not store its tokens again once the item
    // is gone.
    resetIdentity();
    QPointer<RegistryAccount> self(this);
    try {
        auto removing = removeTokens(m_services.secrets, registryTokenService(*m_configuration));
        co_await std::move(removing);
    } catch (...) {
        if (self)
            setError(registryFailureText(std::current_exception()));
        co_return;
    }
    if (!self)
        co_return;
    m_tokens.reset();
    m_user.reset();
    m_error.reset();
    Q_EMIT changed();
}

QCoro::Task<void> RegistryAccount::useTest(bool wanted)
{
    if (m_busy || wanted == m_usingTest || !m_bundled)
        co_return;
    const std::optional<RegistryConfiguration> target = wanted ? registryTestVariant(*m_bundled) : m_bundled;
    if (!target)
        co_return;
    QPointer<RegistryAccount> self(this);
    co_await restore();
    if (!self)
        co_return;
    resetIdentity();
    m_user.reset();
    m_error.reset();
    m_configuration = target;
    m_usingTest = wanted;
    if (m_services.defaults)
        m_services.defaults->setValue(QLatin1String(useTestDefault), wanted);
    // Each API keeps its own sign-in: the other API's tokens are never
    // carried over, so a bearer token only ever goes to the API it was
    // issued for.
    m_tokens.reset();
    Q_EMIT changed();
    try {
        auto reading = readTokens(m_services.secrets, registryTokenService(*target));
        std::optional<RegistryTokens> stored = co_await std::move(reading);
        if (!self)
            co_return;
        m_tokens = std::move(stored);
        if (m_tokens)
            co_await identify();
    } catch (...) {
        if (self && !isRegistryCancellation(std::current_exception()))
            setError(registryFailureText(std::current_exception()));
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
