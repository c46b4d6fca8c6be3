#include "core/json/json_value.h"
#include "registry/registry_configuration.h"
#include "registry/registry_pkce.h"
#include "registry/registry_tokens.h"
#include "support/failure_of.h"

#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace quorl {
namespace {

RegistryConfiguration signInConfiguration()
{
    return {"sign-in.example.org", "client 1", "https://registry.example.org/api",
            "https://registry.example.org/v1", "http://localhost:3000/callback", std::nullopt};
}

TEST(RegistryPKCE, RandomValuesAreUnpaddedBase64URLAndTheChallengeIsS256)
{
    const std::string first = RegistryPKCE::random();
    EXPECT_EQ(first.size(), 43u);
    EXPECT_EQ(first.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              std::string::npos);
    EXPECT_NE(first, RegistryPKCE::random());
    EXPECT_EQ(RegistryPKCE::challenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

TEST(RegistryPKCE, AuthorizeAddressCarriesExactlyTheNineItems)
{
    const RegistryPKCE proof = RegistryPKCE::make();
    const std::string address = proof.authorize(signInConfiguration());
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    ASSERT_TRUE(url.isValid());
    EXPECT_EQ(url.scheme().toStdString(), "https");
    EXPECT_EQ(url.host().toStdString(), "sign-in.example.org");
    EXPECT_EQ(url.path().toStdString(), "/authorize");
    EXPECT_NE(address.find("redirect_uri=http://localhost:3000/callback"), std::string::npos) << address;
    EXPECT_NE(address.find("client_id=client%201"), std::string::npos) << address;
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItems().size(), 9);
    const std::pair<const char *, std::string> expected[] = {
        {"response_type", "code"},
        {"client_id", "client 1"},
        {"redirect_uri", "http://localhost:3000/callback"},
        {"scope", "openid profile email offline_access"},
        {"audience", "https://registry.example.org/api"},
        {"state", proof.state},
        {"code_challenge", RegistryPKCE::challenge(proof.verifier)},
        {"code_challenge_method", "S256"},
        {"prompt", "select_account"},
    };
    for (const auto &[name, value] : expected)
        EXPECT_EQ(query.queryItemValue(QString::fromUtf8(name), QUrl::FullyDecoded).toStdString(), value) << name;

    RegistryConfiguration broken = signInConfiguration();
    broken.domain.clear();
    EXPECT_EQ(testing::failureOf([&] { (void)proof.authorize(broken); }), "Invalid Quorl registry configuration.");
}

TEST(RegistryPKCE, CodeFromTheCallbackChecksInOrder)
{
    RegistryPKCE proof;
    proof.state = "s+1";
    const std::string unrecognised = "Unrecognised sign-in callback.";
    const std::string mismatch = "Sign-in verification did not match. Please start again.";
    const std::string declined = "Quorl sign-in was declined or cancelled.";
    const std::string noCode = "Sign-in returned no authorisation code.";
    const std::pair<const char *, std::string> cases[] = {
        {"/callback", unrecognised},
        {"/callbacks?code=c&state=s%2B1", unrecognised},
        {"/other?code=c&state=s%2B1", unrecognised},
        {"/callback/x?code=c", unrecognised},
        {"/callback?code=c", mismatch},
        {"/callback?code=c&state=s+2", mismatch},
        {"/callback?code=c&state=s+1&state=s+1", mismatch},
        {"/callback?code=c&state", mismatch},
        {"/callback?error=access_denied&error_description=no", mismatch},
        {"/callback?state=s%2B1&error=access_denied&error_description=no", declined},
        {"/callback?state=s+1&error=", declined},
        {"/callback?state=s+1&code=", noCode},
        {"/callback?state=s+1&code=a&code=b", noCode},
        {"/callback?state=s+1", noCode},
    };
    for (const auto &[target, sentence] : cases)
        EXPECT_EQ(testing::failureOf([&] { (void)proof.code(target); }), sentence) << target;
    EXPECT_EQ(proof.code("/callback?code=c%2F1&state=s+1"), "c/1");
    EXPECT_EQ(proof.code("/callback?state=s%2B1&code=c+2"), "c+2");
}

TEST(RegistryTokens, TokenRepliesBecomeTokensOrAreRefused)
{
    const Date now = Date(std::chrono::seconds(1'800'000'000));
    RegistryTokenResponse reply{"access", std::nullopt, 3600, "Bearer"};
    const RegistryTokens signedIn = reply.tokens(std::nullopt, now);
    EXPECT_EQ(signedIn.expiresAt, now + std::chrono::seconds(3600));
    EXPECT_EQ(signedIn.refreshToken, std::nullopt);
    EXPECT_EQ(signedIn.storedJSON().find("refreshToken"), std::string::npos);
    EXPECT_EQ(reply.tokens(std::string("kept"), now).refreshToken, "kept");
    reply.refresh_token = "";
    EXPECT_EQ(reply.tokens(std::string("kept"), now).refreshToken, "");

    const std::string invalid = "Quorl sign-in returned an invalid token response.";
    const RegistryTokenResponse refused[] = {
        {"access", std::nullopt, 3600, "mac"},
        {"access", std::nullopt, 0, "bearer"},
        {"access", std::nullopt, -5, "bearer"},
        {"access", std::nullopt, std::numeric_limits<double>::infinity(), "bearer"},
        {"", std::nullopt, 3600, "bearer"},
    };
    for (const RegistryTokenResponse &bad : refused)
        EXPECT_EQ(testing::failureOf([&] { (void)bad.tokens(std::nullopt, now); }), invalid) << bad.token_type;

    EXPECT_THROW(RegistryTokenResponse::decode(JSONValue::decode(R"({"access_token":"a","token_type":"bearer"})")),
                 JSONError);
    EXPECT_THROW(RegistryTokenResponse::decode(
                     JSONValue::decode(R"({"access_token":"a","expires_in":"60","token_type":"bearer"})")),
                 JSONError);
    const RegistryTokenResponse decoded = RegistryTokenResponse::decode(
        JSONValue::decode(R"({"access_token":"a","refresh_token":null,"expires_in":60,"token_type":"bearer"})"));
    EXPECT_EQ(decoded.refresh_token, std::nullopt);
}

TEST(RegistryTokens, StoredFormCountsSecondsFrom2001)
{
    const RegistryTokens tokens{"access", "refresh", Date(std::chrono::seconds(978'307'200 + 90))};
    const JSONValue stored = JSONValue::decode(tokens.storedJSON());
    EXPECT_EQ(stored["expiresAt"].number(), 90.0);
    EXPECT_EQ(RegistryTokens::fromStoredJSON(tokens.storedJSON()), tokens);
    const RegistryTokens nullRefresh =
        RegistryTokens::fromStoredJSON(R"({"accessToken":"a","refreshToken":null,"expiresAt":1.5,"other":1})");
    EXPECT_EQ(nullRefresh.refreshToken, std::nullopt);
    EXPECT_EQ(nullRefresh.expiresAt, Date(std::chrono::milliseconds(978'307'201'500)));
    EXPECT_THROW((void)RegistryTokens::fromStoredJSON(R"({"accessToken":"a"})"), JSONError);
}

// A server may promise any finite lifetime, and a stored expiry may hold
// any number: past the clock's range the instant used to wrap round into
// the past, so a token just issued counted as expired at once.
TEST(RegistryTokens, LifetimesAndStoredExpiriesBeyondTheClockStayInTheFuture)
{
    const Date now = Date(std::chrono::seconds(1'800'000'000));
    const Date century = now + std::chrono::hours(24 * 365 * 100);
    for (const double lifetime : {1e10, 1e18, 1e300}) {
        const RegistryTokens tokens = RegistryTokenResponse{"access", std::nullopt, lifetime, "bearer"}.tokens(
            std::nullopt, now);
        EXPECT_GT(tokens.expiresAt, century) << lifetime;
        EXPECT_GT(RegistryTokens::fromStoredJSON(tokens.storedJSON()).expiresAt, century) << lifetime;
    }
    EXPECT_GT(RegistryTokens::fromStoredJSON(R"({"accessToken":"a","expiresAt":1e300})").expiresAt, century);
    EXPECT_LT(RegistryTokens::fromStoredJSON(R"({"accessToken":"a","expiresAt":-1e300})").expiresAt, now);
}

TEST(RegistryTokens, ServiceNameDependsOnDomainClientAndAPIOnly)
{
    const RegistryConfiguration base = signInConfiguration();
    const std::string service = registryTokenService(base);
    EXPECT_EQ(service.rfind("quorl.registry.", 0), 0u);
    EXPECT_EQ(service.size(), std::string("quorl.registry.").size() + 64);
    RegistryConfiguration otherAPI = base;
    otherAPI.apiURL = "https://registry.example.org/v2";
    RegistryConfiguration otherAudience = base;
    otherAudience.audience = "other";
    otherAudience.redirectURI = "elsewhere";
    otherAudience.testAPIURL = "https://test.example.org";
    EXPECT_NE(registryTokenService(otherAPI), service);
    EXPECT_EQ(registryTokenService(otherAudience), service);
}

} // namespace
} // namespace quorl
