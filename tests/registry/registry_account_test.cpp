#include "core/files/file_access.h"
#include "core/json/json_value.h"
#include "core/processes/cancellation_token.h"
#include "core/processes/serial_executor.h"
#include "core/quorl_error.h"
#include "fake_registry_service.h"
#include "platform/browsers/browser_opener.h"
#include "platform/secrets/owner_file_secret_store.h"
#include "registry/registry_account.h"
#include "registry/registry_browser_login.h"
#include "registry/registry_keychain.h"
#include "support/manual_clock.h"
#include "support/failure_of.h"
#include "support/run_task.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>

#include <gtest/gtest.h>

namespace quorl {
namespace {

constexpr const char *realUser = "3f2a9c1e-5b7d-4e8f-9a0b-1c2d3e4f5a6b";
constexpr const char *testUser = "9b8c7d6e-5f4a-4b3c-8d2e-1f0a9b8c7d6e";

// The person's browser: follows the authorization address to the sign-in
// stand-in and its redirect on to the loopback listener.
class SignInBrowser final : public BrowserDesktop {
public:
    void openWithDefault(const QUrl &link, QObject &, DesktopOpenFailed) override
    {
        if (!follows)
            return;
        QNetworkRequest request(link);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QSslConfiguration trust = QSslConfiguration::defaultConfiguration();
        trust.setCaCertificates(QSslCertificate::fromPath(QString::fromStdString(
            std::string(QUORL_TEST_SOURCE_DIR) + "/fakes/registry_tls/test_ca.pem")));
        request.setSslConfiguration(trust);
        QNetworkReply *reply = m_session.get(request);
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] {
            reply->deleteLater();
            QString callback = QString::fromUtf8(reply->rawHeader("Location"));
            callback.replace(QStringLiteral("http://localhost:3000"),
                             QStringLiteral("http://127.0.0.1:") + QString::number(loopbackPort));
            QNetworkReply *page = m_session.get(QNetworkRequest(QUrl(callback)));
            QObject::connect(page, &QNetworkReply::finished, page, [this, page] {
                page->deleteLater();
                pages.push_back(page->readAll());
            });
        });
    }
    void alert(const BrowserOpenFailure &) override {}

    quint16 loopbackPort = 0;
    // Whether the person signs in; otherwise the sign-in waits for them.
    bool follows = true;
    std::vector<QByteArray> pages;

private:
    QNetworkAccessManager m_session;
};

// The file store, noting for each call whether it came on the main thread,
// where a keyring's unlock prompt would hold the window.
class ThreadNotingStore final : public SecretStore {
public:
    explicit ThreadNotingStore(SecretStore &inner) : m_inner(inner) {}

    SecretStoreStatus lookup(const std::string &service, const std::string &account) override
    {
        note();
        return m_inner.lookup(service, account);
    }
    SecretStoreStatus update(const std::string &service, const std::string &account, const std::string &secret) override
    {
        note();
        return m_inner.update(service, account, secret);
    }
    SecretStoreStatus add(const std::string &service, const std::string &account, const std::string &secret) override
    {
        note();
        return m_inner.add(service, account, secret);
    }
    SecretStoreStatus erase(const std::string &service, const std::string &account) override
    {
        note();
        return m_inner.erase(service, account);
    }

    std::vector<bool> onMainThread() const
    {
        std::lock_guard lock(m_mutex);
        return m_onMainThread;
    }

private:
    void note()
    {
        std::lock_guard lock(m_mutex);
        m_onMainThread.push_back(QThread::currentThread() == QCoreApplication::instance()->thread());
    }

    SecretStore &m_inner;
    mutable std::mutex m_mutex;
    std::vector<bool> m_onMainThread;
};

quint16 unusedLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress(QHostAddress::LocalHost), 0);
    return probe.serverPort();
}

class RegistryAccountTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!registry.startFailure().empty())
            GTEST_SKIP() << registry.startFailure();
        browser.loopbackPort = unusedLoopbackPort();
        registry.script(JSONValue::makeObject({
            {"GET /me", JSONValue::makeObject({{"body", JSONValue::makeObject({{"userId", realUser}})}})},
            {"GET /test/me", JSONValue::makeObject({{"body", JSONValue::makeObject({{"userId", testUser}})}})},
            {"GET /patterns", JSONValue::makeObject({{"body", JSONValue::makeObject(
                                                                  {{"patterns", JSONValue::makeArray()}, {"total", 7}})}})},
        }));
    }

    RegistryConfiguration configuration() const
    {
        return {"127.0.0.1", "client", "audience", registry.base(), "http://localhost:3000/callback",
                registry.base() + "/test"};
    }

    RegistryAccount::Services services()
    {
        return {clock, browser, secrets, &defaults, registry.http(), registry.base(), browser.loopbackPort};
    }

    std::unique_ptr<RegistryAccount> account(std::optional<RegistryConfiguration> configuration)
    {
        return std::make_unique<RegistryAccount>(std::move(configuration), services());
    }

    std::vector<JSONValue> requestsTo(const std::string &path) const
    {
        std::vector<JSONValue> found;
        for (const JSONValue &request : registry.requests())
            if (request["target"].string()->rfind(path, 0) == 0)
                found.push_back(request);
        return found;
    }

    RegistryKeychain keychainOf(const std::string &apiURL)
    {
        RegistryConfiguration chosen = configuration();
        chosen.apiURL = apiURL;
        return RegistryKeychain(secrets, registryTokenService(chosen));
    }

    testing::FakeRegistryService registry;
    testing::ManualClock clock;
    SignInBrowser browser;
    QTemporaryDir folder;
    OwnerFileSecretStore secrets{std::filesystem::path(folder.path().toStdString()) / "sign-in.json"};
    QSettings defaults{folder.path() + QStringLiteral("/Quorl.conf"), QSettings::IniFormat};
};

TEST_F(RegistryAccountTest, SignInRunsThroughTheBrowserAndANewAccountRestoresIt)
{
    auto signingIn = account(configuration());
    EXPECT_TRUE(testing::runTask(signingIn->signIn()));
    EXPECT_EQ(signingIn->user()->userId, realUser);
    EXPECT_FALSE(signingIn->busy());
    EXPECT_EQ(signingIn->error(), std::nullopt);
    ASSERT_EQ(browser.pages.size(), 1u);
    EXPECT_EQ(browser.pages.front(), "Signed in. You can return to Quorl.");
    EXPECT_EQ(signingIn->storageNotice(),
              "No secret service is running, so your Quorl sign-in is kept in a file only you can read.");
    const auto stored = keychainOf(registry.base()).read();
    ASSERT_TRUE(stored);
    EXPECT_EQ(requestsTo("/me").back()["headers"]["authorization"].string(), "Bearer " + stored->accessToken);
    const JSONValue exchange = JSONValue::decode(*requestsTo("/oauth/token").front()["body"].string());
    EXPECT_EQ(exchange["grant_type"].string(), "authorization_code");
    EXPECT_EQ(exchange["redirect_uri"].string(), "http://localhost:3000/callback");

    auto restored = account(configuration());
    auto first = restored->restore();
    auto second = restored->restore();
    testing::runTask(std::move(first));
    testing::runTask(std::move(second));
    testing::runTask(restored->restore());
    EXPECT_EQ(restored->user()->userId, realUser);
    EXPECT_EQ(requestsTo("/me").size(), 2u);
}

TEST_F(RegistryAccountTest, OneRefreshServesEveryWaitingCallerAndAFailedOneKeepsTheTokens)
{
    keychainOf(registry.base()).save({"old-access", "old-refresh", clock.now() + std::chrono::seconds(61)});
    auto signedIn = account(configuration());
    testing::runTask(signedIn->restore());
    EXPECT_EQ(testing::runTask(signedIn->token(true)), "old-access");

    clock.advance(std::chrono::seconds(1));
    auto a = signedIn->token(true);
    auto b = signedIn->token(true);
    auto c = signedIn->token(false);
    const auto first = testing::runTask(std::move(a));
    EXPECT_EQ(testing::runTask(std::move(b)), first);
    EXPECT_EQ(testing::runTask(std::move(c)), first);
    EXPECT_NE(first, "old-access");
    ASSERT_EQ(requestsTo("/oauth/token").size(), 1u);
    EXPECT_EQ(JSONValue::decode(*requestsTo("/oauth/token").front()["body"].string())["refresh_token"].string(),
              "old-refresh");
    EXPECT_EQ(keychainOf(registry.base()).read()->accessToken, first);

    clock.advance(std::chrono::seconds(3600));
    registry.script(JSONValue::makeObject(
        {{"POST /oauth/token", JSONValue::makeObject({{"status", 400}, {"body", JSONValue::makeObject()}})}}));
    const auto before = keychainOf(registry.base()).read();
    EXPECT_THROW((void)testing::runTask(signedIn->token(true)), RegistryHTTPError);
    EXPECT_EQ(keychainOf(registry.base()).read(), before);
    EXPECT_EQ(signedIn->user()->userId, realUser);
    EXPECT_THROW((void)testing::runTask(signedIn->token(true)), RegistryHTTPError);
    EXPECT_EQ(requestsTo("/oauth/token").size(), 3u);
}

// The access token goes into a header line of every later request, so a
// line break in it would let the sign-in server write headers of its own
// into what the registry receives.
TEST_F(RegistryAccountTest, AnAccessTokenThatWouldBreakItsHeaderLineIsRefusedAndNeverSent)
{
    const std::string invalid = "Quorl sign-in returned an invalid token response.";
    for (const char *token : {"a\r\nX-Injected: 1", "a\nX-Injected: 1", "a b", "caf\u00e9"}) {
        SCOPED_TRACE(token);
        registry.script(JSONValue::makeObject({
            {"GET /me", JSONValue::makeObject({{"body", JSONValue::makeObject({{"userId", realUser}})}})},
            {"POST /oauth/token",
             JSONValue::makeObject({{"body", JSONValue::makeObject({{"access_token", token},
                                                                    {"refresh_token", "r"},
                                                                    {"expires_in", 3600},
                                                                    {"token_type", "Bearer"}})}})},
        }));
        auto signingIn = account(configuration());
        EXPECT_FALSE(testing::runTask(signingIn->signIn()));
        EXPECT_EQ(signingIn->error(), invalid);
        EXPECT_EQ(signingIn->user(), std::nullopt);
        EXPECT_FALSE(keychainOf(registry.base()).read());
    }
    EXPECT_TRUE(requestsTo("/me").empty());
    for (const JSONValue &request : registry.requests())
        EXPECT_TRUE(request["headers"]["x-injected"].isNull()) << request.encode();

    keychainOf(registry.base()).save({"old-access", "old-refresh", clock.now() + std::chrono::seconds(30)});
    auto refreshing = account(configuration());
    testing::runTask(refreshing->restore());
    EXPECT_EQ(testing::failureOf([&] { (void)testing::runTask(refreshing->token(true)); }), invalid);
    EXPECT_EQ(keychainOf(registry.base()).read()->accessToken, "old-access");
}

TEST_F(RegistryAccountTest, SigningOutDuringARefreshStoresNothing)
{
    keychainOf(registry.base()).save({"old-access", "old-refresh", clock.now() + std::chrono::seconds(3600)});
    auto signedIn = account(configuration());
    testing::runTask(signedIn->restore());
    clock.advance(std::chrono::seconds(3600));
    registry.script(JSONValue::makeObject({{"POST /oauth/token",
                                            JSONValue::makeObject({{"delay", 0.5},
                                                                   {"body", JSONValue::makeObject({{"access_token", "late"},
                                                                                                   {"expires_in", 3600},
                                                                                                   {"token_type", "bearer"}})}})}}));
    auto refreshing = signedIn->token(true);
    ASSERT_TRUE(testing::waitUntil([&] { return !requestsTo("/oauth/token").empty(); }));
    testing::runTask(signedIn->signOut());
    EXPECT_THROW((void)testing::runTask(std::move(refreshing)), CancellationError);
    EXPECT_EQ(signedIn->user(), std::nullopt);
    EXPECT_EQ(testing::runTask(signedIn->token(false)), std::nullopt);
    EXPECT_EQ(keychainOf(registry.base()).read(), std::nullopt);
}

// An account that went while a restore or a refresh still ran left their
// waiters suspended for ever: each wait now ends with the work.
TEST_F(RegistryAccountTest, AWaitOnTheAccountEndsWhenTheAccountGoesFirst)
{
    keychainOf(registry.base()).save({"old-access", "old-refresh", clock.now() + std::chrono::seconds(3600)});
    registry.script(JSONValue::makeObject(
        {{"GET /me", JSONValue::makeObject({{"delay", 0.3}, {"body", JSONValue::makeObject({{"userId", realUser}})}})}}));
    auto restoring = account(configuration());
    auto restore = restoring->restore();
    ASSERT_TRUE(testing::waitUntil([&] { return !requestsTo("/me").empty(); }));
    restoring.reset();
    EXPECT_TRUE(testing::waitUntil([&] { return restore.isReady(); }));

    auto refreshing = account(configuration());
    registry.script(JSONValue::makeObject({{"POST /oauth/token",
                                            JSONValue::makeObject({{"delay", 0.3},
                                                                   {"body", JSONValue::makeObject({{"access_token", "late"},
                                                                                                   {"expires_in", 3600},
                                                                                                   {"token_type", "bearer"}})}})}}));
    testing::runTask(refreshing->restore());
    clock.advance(std::chrono::seconds(3600));
    auto token = refreshing->token(true);
    ASSERT_TRUE(testing::waitUntil([&] { return !requestsTo("/oauth/token").empty(); }));
    refreshing.reset();
    ASSERT_TRUE(testing::waitUntil([&] { return token.isReady(); }));
    EXPECT_THROW((void)testing::runTask(std::move(token)), CancellationError);

    // A sign-in still waiting for the browser ends with the account, and
    // nothing of it is left waiting.
    browser.follows = false;
    auto signing = account(configuration());
    auto signIn = signing->signIn();
    ASSERT_TRUE(testing::waitUntil([&] { return signing->login() && signing->login()->isListening(); }));
    signing.reset();
    ASSERT_TRUE(testing::waitUntil([&] { return signIn.isReady(); }));
    EXPECT_FALSE(testing::runTask(std::move(signIn)));
}

// An account that goes while its restore, its switch of API or its sign-out
// waits for the secret store is not reached when the store answers, and
// each of those waits still ends.
TEST_F(RegistryAccountTest, AnAccountGoneWhileTheSecretStoreAnswersIsLeftAlone)
{
    keychainOf(registry.base()).save({"old-access", "old-refresh", clock.now() + std::chrono::seconds(3600)});
    const struct {
        const char *name;
        bool restoredFirst;
        std::function<QCoro::Task<void>(RegistryAccount &)> start;
    } cases[] = {
        {"restoring the sign-in", false, [](RegistryAccount &going) { return going.restore(); }},
        {"switching to the test API", false, [](RegistryAccount &going) { return going.useTest(true); }},
        {"signing out", true, [](RegistryAccount &going) { return going.signOut(); }},
    };
    for (const auto &[name, restoredFirst, start] : cases) {
        SCOPED_TRACE(name);
        auto going = account(configuration());
        if (restoredFirst)
            testing::runTask(going->restore());
        auto waiting = start(*going);
        ASSERT_FALSE(waiting.isReady());
        going.reset();
        testing::runTask(std::move(waiting));
    }
}

TEST_F(RegistryAccountTest, TheSecretStoreIsNeverCalledOnTheMainThread)
{
    ThreadNotingStore noting(secrets);
    const auto notingAccount = [&] {
        const RegistryAccount::Services through = services();
        return std::make_unique<RegistryAccount>(
            configuration(), RegistryAccount::Services{through.clock, through.desktop, noting, through.defaults,
                                                       through.http, through.signInBase, through.loopbackPort});
    };
    EXPECT_TRUE(testing::runTask(notingAccount()->signIn()));
    auto restoring = notingAccount();
    testing::runTask(restoring->restore());
    EXPECT_EQ(restoring->user()->userId, realUser);
    testing::runTask(restoring->useTest(true));
    testing::runTask(restoring->signOut());
    EXPECT_EQ(restoring->user(), std::nullopt);
    const std::vector<bool> calls = noting.onMainThread();
    EXPECT_GE(calls.size(), 4u);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), true), 0);
}

// A keyring that holds every call until the test lets it go, as a silent
// secret service or a locked keyring whose prompt nobody answers does.
class SilentStore final : public SecretStore {
public:
    ~SilentStore() override { answer(); }
    SecretStoreStatus lookup(const std::string &, const std::string &) override { return held(); }
    SecretStoreStatus update(const std::string &, const std::string &, const std::string &) override { return held(); }
    SecretStoreStatus add(const std::string &, const std::string &, const std::string &) override { return held(); }
    SecretStoreStatus erase(const std::string &, const std::string &) override { return held(); }

    void answer()
    {
        const std::lock_guard lock(m_mutex);
        m_answered = true;
        m_wake.notify_all();
    }

private:
    SecretStoreStatus held()
    {
        std::unique_lock lock(m_mutex);
        m_wake.wait(lock, [this] { return m_answered; });
        return {SecretStoreStatus::Outcome::notFound, 0, {}};
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_answered = false;
};

TEST_F(RegistryAccountTest, AKeyringThatNeverAnswersEndsTheRestoreAtTheTimeLimitAndSaysWhatWaits)
{
    SilentStore silent;
    std::vector<std::string> reported;
    const RegistryAccount::Services through = services();
    RegistryAccount waiting(configuration(),
                            RegistryAccount::Services{through.clock, through.desktop, silent, through.defaults,
                                                      through.http, through.signInBase, through.loopbackPort,
                                                      [&reported](const std::string &sentence) {
                                                          reported.push_back(sentence);
                                                      }});
    auto restoring = waiting.restore();
    QCoreApplication::processEvents();
    clock.advance(RegistryAccount::keyringTimeLimit - std::chrono::seconds(1));
    QCoreApplication::processEvents();
    EXPECT_FALSE(restoring.isReady()) << "the restore gave up before the time limit";
    clock.advance(std::chrono::seconds(1));
    ASSERT_TRUE(testing::waitUntil([&] { return restoring.isReady(); }));
    testing::runTask(std::move(restoring));
    EXPECT_EQ(waiting.error(), std::string(RegistryAccount::keyringSilent));
    EXPECT_EQ(reported, std::vector<std::string>{RegistryAccount::keyringSilent});
    EXPECT_EQ(waiting.user(), std::nullopt);
    silent.answer();
    EXPECT_TRUE(SerialExecutor::finishJobsInFlight(std::chrono::seconds(10)));
}

TEST_F(RegistryAccountTest, EachAPIKeepsItsOwnSignIn)
{
    keychainOf(registry.base()).save({"real-access", "real-refresh", clock.now() + std::chrono::seconds(3600)});
    auto switching = account(configuration());
    testing::runTask(switching->restore());
    testing::runTask(switching->useTest(true));
    EXPECT_TRUE(switching->usingTest());
    EXPECT_TRUE(defaults.value(QStringLiteral("registry.useTest")).toBool());
    EXPECT_EQ(switching->user(), std::nullopt);
    EXPECT_TRUE(requestsTo("/test/").empty());
    EXPECT_EQ(keychainOf(registry.base() + "/test").read(), std::nullopt);

    keychainOf(registry.base() + "/test").save({"test-access", std::nullopt, clock.now() + std::chrono::seconds(3600)});
    testing::runTask(switching->useTest(false));
    EXPECT_EQ(switching->user()->userId, realUser);
    testing::runTask(switching->useTest(true));
    EXPECT_EQ(switching->user()->userId, testUser);
    for (const JSONValue &request : requestsTo("/test/"))
        EXPECT_EQ(request["headers"]["authorization"].string(), "Bearer test-access");
    for (const JSONValue &request : requestsTo("/me"))
        EXPECT_EQ(request["headers"]["authorization"].string(), "Bearer real-access");

    // A new account starts on the API the person chose last.
    EXPECT_TRUE(account(configuration())->usingTest());
    RegistryConfiguration withoutTest = configuration();
    withoutTest.testAPIURL.reset();
    EXPECT_FALSE(account(withoutTest)->usingTest());
}

TEST_F(RegistryAccountTest, PatternCountAsksForThePersonsOwnPatterns)
{
    EXPECT_EQ(testing::runTask(RegistryAccount::patternCount(configuration(), services())), std::nullopt);
    EXPECT_TRUE(registry.requests().empty());
    keychainOf(registry.base()).save({"real-access", std::nullopt, clock.now() + std::chrono::seconds(3600)});
    EXPECT_EQ(testing::runTask(RegistryAccount::patternCount(configuration(), services())), 7);
    EXPECT_EQ(requestsTo("/patterns").back()["target"].string(), std::string("/patterns?q=&author=") + realUser);
}

TEST_F(RegistryAccountTest, NoTokenValueReachesAnErrorTextOrAFileBesideTheSecretStore)
{
    auto signingIn = account(configuration());
    ASSERT_TRUE(testing::runTask(signingIn->signIn()));
    clock.advance(std::chrono::seconds(3600));
    (void)testing::runTask(signingIn->token(true));

    // A refusal that quotes the refresh token back, and a user lookup that
    // fails: the sentences name the status only.
    const std::string refresh = *keychainOf(registry.base()).read()->refreshToken;
    clock.advance(std::chrono::seconds(3600));
    registry.script(JSONValue::makeObject(
        {{"POST /oauth/token", JSONValue::makeObject({{"status", 400},
                                                      {"body", JSONValue::makeObject({{"error", "invalid_grant"},
                                                                                      {"error_description", refresh}})}})},
         {"GET /me", JSONValue::makeObject({{"status", 401}, {"raw", refresh}})}}));
    std::vector<std::string> texts;
    try {
        (void)testing::runTask(signingIn->token(true));
    } catch (const std::exception &error) {
        texts.push_back(error.what());
    }
    keychainOf(registry.base()).save({"late-access", refresh, clock.now() + std::chrono::seconds(3600)});
    auto restoring = account(configuration());
    testing::runTask(restoring->restore());
    texts.push_back(restoring->error().value_or(""));
    testing::runTask(signingIn->signOut());
    texts.push_back(signingIn->error().value_or(""));
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_NE(texts[0], "");
    EXPECT_NE(texts[1], "");

    // Every token value the stand-in handed out or was shown.
    std::set<std::string> tokens{"late-access", refresh};
    for (const JSONValue &request : registry.requests()) {
        if (const auto bearer = request["headers"]["authorization"].string())
            tokens.insert(bearer->substr(std::string("Bearer ").size()));
        if (request["target"].string() == "/oauth/token")
            if (const auto previous = JSONValue::decode(*request["body"].string())["refresh_token"].string())
                tokens.insert(*previous);
    }
    ASSERT_GE(tokens.size(), 4u);
    std::vector<std::string> files;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder.path().toStdString()))
        if (entry.is_regular_file() && entry.path().filename() != "sign-in.json")
            files.push_back(readWholeFile(entry.path()));
    for (const std::string &token : tokens) {
        for (const std::string &text : texts)
            EXPECT_EQ(text.find(token), std::string::npos) << text;
        for (const std::string &file : files)
            EXPECT_EQ(file.find(token), std::string::npos);
    }
}

TEST_F(RegistryAccountTest, WithoutAConfigurationNothingReachesTheNetwork)
{
    auto unconfigured = account(std::nullopt);
    EXPECT_FALSE(testing::runTask(unconfigured->signIn()));
    EXPECT_EQ(unconfigured->error(), "Quorl sign-in is not configured in this build.");
    testing::runTask(unconfigured->restore());
    EXPECT_EQ(testing::runTask(unconfigured->token(false)), std::nullopt);
    EXPECT_EQ(testing::runTask(RegistryAccount::patternCount(std::nullopt, services())), std::nullopt);
    EXPECT_TRUE(registry.requests().empty());
    EXPECT_TRUE(browser.pages.empty());
}

} // namespace
} // namespace quorl
