#include "core/json/decoding_error.h"
#include "core/json/json_value.h"
#include "core/quorl_error.h"
#include "fake_registry_service.h"
#include "registry/feedback_client.h"
#include "support/run_task.h"

#include <QUrl>

#include <algorithm>

#include <gtest/gtest.h>

namespace quorl {
namespace {

RegistryConfiguration feedbackConfiguration(const std::string &apiURL)
{
    return {"127.0.0.1", "client", "audience", apiURL, "http://localhost:3000/callback", std::nullopt};
}

FeedbackSubmission note(std::optional<std::string> extras = std::nullopt)
{
    return {FeedbackSubmission::Kind::feature, "Crash on a/b \"quoted\" caf\xc3\xa9", std::move(extras),
            {"1.2.3", "linux", "6.1.0", std::string("search")}};
}

TEST(FeedbackClientTest, WritesTheBodyCompactSortedWithoutNullsAndWithEscapedSlashes)
{
    const FeedbackClient client{feedbackConfiguration("https://registry.example.com/api"), RegistryHTTP()};
    EXPECT_EQ(client.request(note(), std::nullopt).body.toStdString(),
              "{\"client\":{\"appVersion\":\"1.2.3\",\"platform\":\"linux\",\"platformVersion\":\"6.1.0\","
              "\"view\":\"search\"},\"comment\":\"Crash on a\\/b \\\"quoted\\\" caf\xc3\xa9\",\"type\":\"feature\"}");
    FeedbackSubmission withLog = note("12:00 [app] opened /tmp/x");
    withLog.client.view.reset();
    EXPECT_EQ(client.request(withLog, std::nullopt).body.toStdString(),
              "{\"client\":{\"appVersion\":\"1.2.3\",\"platform\":\"linux\",\"platformVersion\":\"6.1.0\"},"
              "\"comment\":\"Crash on a\\/b \\\"quoted\\\" caf\xc3\xa9\",\"extras\":\"12:00 [app] opened \\/tmp\\/x\","
              "\"type\":\"feature\"}");
    EXPECT_EQ(FeedbackSubmission::decode(JSONValue::decode(client.request(withLog, std::nullopt).body.toStdString())),
              withLog);
}

TEST(FeedbackClientTest, PostsToTheFeedbackPathAfterTheAPIAddress)
{
    const std::vector<std::pair<std::string, std::string>> cases{
        {"https://registry.example.com", "https://registry.example.com/feedback"},
        {"https://registry.example.com/", "https://registry.example.com/feedback"},
        {"https://registry.example.com/api/base/", "https://registry.example.com/api/base/feedback"},
        {"https://registry.example.com//api//", "https://registry.example.com/api/feedback"},
        {"https://registry.example.com/a//b", "https://registry.example.com/a//b/feedback"},
        {"https://registry.example.com:8443/api", "https://registry.example.com:8443/api/feedback"},
    };
    for (const auto &[api, expected] : cases) {
        const FeedbackRequest built = FeedbackClient{feedbackConfiguration(api), RegistryHTTP()}.request(note(), {});
        EXPECT_EQ(built.request.url().toString(QUrl::FullyEncoded).toStdString(), expected) << api;
        EXPECT_EQ(built.method, QByteArray("POST"));
        EXPECT_EQ(built.request.transferTimeout(), 60'000);
        EXPECT_EQ(built.request.rawHeader("Content-Type"), QByteArray("application/json"));
        EXPECT_FALSE(built.request.hasRawHeader("Authorization")) << "no token, no header";
    }
    const FeedbackRequest signedIn =
        FeedbackClient{feedbackConfiguration("https://registry.example.com"), RegistryHTTP()}.request(note(), "tok");
    EXPECT_EQ(signedIn.request.rawHeader("Authorization"), QByteArray("Bearer tok"));

    try {
        (void)FeedbackClient{feedbackConfiguration("http://registry.example.com"), RegistryHTTP()}.request(note(), {});
        ADD_FAILURE() << "an invalid configuration builds no request";
    } catch (const QuorlError &error) {
        EXPECT_STREQ(error.what(), "Invalid Quorl registry configuration.");
    }
}

TEST(FeedbackClientTest, DescribesThisProgramAndReadsTheKernelRelease)
{
    const std::vector<std::pair<std::string, std::string>> releases{
        {"6.1.0-18-amd64", "6.1.0"}, {"5.10", "5.10.0"}, {"6", "6.0.0"}, {"", "0.0.0"},
        {"4.19.312+rpt", "4.19.312"}, {"6.8.0.1-x", "6.8.0"},
    };
    for (const auto &[release, version] : releases)
        EXPECT_EQ(FeedbackSubmission::platformVersionOf(release), version) << release;
    EXPECT_EQ(FeedbackSubmission::clientOf(std::nullopt, "", "6.1.0").appVersion, "development");
    const FeedbackSubmission::Client running = FeedbackSubmission::runningClient(std::string("help"));
    EXPECT_EQ(running.appVersion, std::string(QUORL_VERSION).empty() ? "development" : QUORL_VERSION);
    EXPECT_EQ(running.platform, "linux");
    EXPECT_EQ(running.view, std::optional<std::string>("help"));
    EXPECT_EQ(std::count(running.platformVersion.begin(), running.platformVersion.end(), '.'), 2);

    EXPECT_EQ(FeedbackSubmission::kind("feature"), FeedbackSubmission::Kind::feature);
    EXPECT_THROW(FeedbackSubmission::kind("Feature"), DecodingError) << "no fallback case";
}

TEST(FeedbackClientTest, ReadsOnlyACompleteReceipt)
{
    struct Case {
        const char *answer;
        bool decodes;
    };
    const std::vector<Case> cases{
        {R"({"id":"fb-1","createdAt":"2026-03-05T14:07:09Z"})", true},
        {R"({"id":"fb-1","createdAt":"yesterday","extra":1})", true},
        {R"({"id":"fb-1"})", false},
        {R"({"id":7,"createdAt":"now"})", false},
    };
    for (const Case &entry : cases) {
        if (entry.decodes)
            EXPECT_EQ(FeedbackReceipt::decode(JSONValue::decode(entry.answer)).id, "fb-1") << entry.answer;
        else
            EXPECT_THROW(FeedbackReceipt::decode(JSONValue::decode(entry.answer)), DecodingError) << entry.answer;
    }
}

// Sent to the registry's stand-in: the bytes arrive as built, a receipt
// answers, and a redirect is an error, never followed.
TEST(FeedbackClientTest, SendsToTheRegistryAndRefusesARedirect)
{
    testing::FakeRegistryService registry;
    if (!registry.startFailure().empty())
        GTEST_SKIP() << registry.startFailure();
    registry.script(JSONValue::makeObject(
        {{"POST /api/feedback",
          JSONValue::makeObject({{"status", 201}, {"body", JSONValue::makeObject({{"id", "fb-9"}, {"createdAt", "x"}})}})},
         {"POST /moved/feedback",
          JSONValue::makeObject({{"status", 302},
                                 {"headers", JSONValue::makeObject({{"Location", registry.base() + "/api/feedback"}})},
                                 {"body", JSONValue::makeObject()}})}}));
    const RegistryHTTP http = registry.http();
    const FeedbackClient client{feedbackConfiguration(registry.base() + "/api"), http};
    const FeedbackRequest built = client.request(note(), std::nullopt);
    const JSONValue answer = testing::runTask(client.http.send(built.request, built.method, built.body));
    EXPECT_EQ(FeedbackReceipt::decode(answer), (FeedbackReceipt{"fb-9", "x"}));
    ASSERT_EQ(registry.requests().size(), 1u);
    EXPECT_EQ(registry.requests()[0]["body"].string(), built.body.toStdString());
    EXPECT_TRUE(registry.requests()[0]["headers"]["authorization"].isNull());

    const FeedbackClient moved{feedbackConfiguration(registry.base() + "/moved"), http};
    const FeedbackRequest redirected = moved.request(note(), "tok");
    try {
        (void)testing::runTask(moved.http.send(redirected.request, redirected.method, redirected.body));
        ADD_FAILURE() << "a 302 is not a receipt";
    } catch (const RegistryHTTPError &error) {
        EXPECT_EQ(error.status(), 302);
    }
    ASSERT_EQ(registry.requests().size(), 2u) << "the redirect is not followed";
    EXPECT_EQ(registry.requests()[1]["headers"]["authorization"].string(), "Bearer tok");
}

} // namespace
} // namespace quorl
