#include "core/json/json_value.h"
#include "core/quorl_error.h"
#include "fake_registry_service.h"
#include "registry/registry_http.h"
#include "support/failure_of.h"
#include "support/run_task.h"

#include <QNetworkRequest>
#include <QUrl>

#include <gtest/gtest.h>

namespace quorl {
namespace {

class RegistryHTTPTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!registry.startFailure().empty())
            GTEST_SKIP() << registry.startFailure();
    }

    JSONValue get(const std::string &path)
    {
        const QNetworkRequest request(QUrl(QString::fromStdString(registry.base() + path)));
        return testing::runTask(registry.http().send(request, "GET"));
    }

    testing::FakeRegistryService registry;
};

TEST_F(RegistryHTTPTest, StatusesOutsideSuccessGiveTheirFixedSentences)
{
    const std::pair<int, std::string> cases[] = {
        {401, "Your Quorl sign-in has expired. Sign in again."},
        {403, "This account cannot perform that action. Private patterns may require a paid account."},
        {404, "This pattern is unavailable, private or no longer in the registry."},
        {409, "The registry has changed. Review the latest version before publishing."},
        {429, "The registry is busy. Wait a moment and try again."},
        {500, "The registry request failed (HTTP 500). No automatic retry was made."},
        {302, "The registry request failed (HTTP 302). No automatic retry was made."},
    };
    JSONValue answers = JSONValue::makeObject();
    for (const auto &[status, sentence] : cases) {
        JSONValue answer = JSONValue::makeObject({{"status", status}, {"body", JSONValue::makeObject()}});
        if (status == 302)
            answer.set("headers", JSONValue::makeObject({{"Location", registry.base() + "/target"}}));
        answers.set("GET /status" + std::to_string(status), answer);
    }
    answers.set("GET /target", JSONValue::makeObject({{"body", JSONValue::makeObject()}}));
    registry.script(answers);
    for (const auto &[status, sentence] : cases) {
        try {
            (void)get("/status" + std::to_string(status));
            ADD_FAILURE() << status << " was taken as success";
        } catch (const RegistryHTTPError &error) {
            EXPECT_EQ(error.status(), status);
            EXPECT_EQ(error.message(), sentence);
        }
    }
    // One request each, none repeated and the redirect never followed.
    const std::vector<JSONValue> requests = registry.requests();
    EXPECT_EQ(requests.size(), std::size(cases));
    for (const JSONValue &request : requests)
        EXPECT_NE(request["target"].string(), "/target");
}

// The body of a refusal is never read, so neither its size nor its kind
// hides the status; and a 429 that asks for a wait of a year gets none.
TEST_F(RegistryHTTPTest, ARefusalIsItsStatusWhateverItsBodyOrHeadersSay)
{
    const std::int64_t huge = 4 * largestRegistryAnswerBytes;
    registry.script(JSONValue::makeObject({
        {"GET /expired", JSONValue::makeObject({{"status", 401}, {"size", huge}})},
        {"GET /failedEndless", JSONValue::makeObject({{"status", 500}, {"endless", true}})},
        {"GET /html", JSONValue::makeObject({{"status", 500}, {"raw", "<html><body>\xef\xbb\xbf\u0000</body>"}})},
        {"GET /busy", JSONValue::makeObject({{"status", 429},
                                             {"headers", JSONValue::makeObject({{"Retry-After", "31536000"}})},
                                             {"raw", "{\"retryAfter\": 1e400"}})},
    }));
    const std::pair<const char *, int> cases[] = {
        {"/expired", 401}, {"/failedEndless", 500}, {"/html", 500}, {"/busy", 429}};
    for (const auto &[path, status] : cases) {
        try {
            (void)get(path);
            ADD_FAILURE() << path << " was taken as success";
        } catch (const RegistryHTTPError &error) {
            EXPECT_EQ(error.status(), status) << path;
        } catch (const std::exception &error) {
            ADD_FAILURE() << path << ": " << error.what();
        }
    }
    EXPECT_EQ(registry.requests().size(), std::size(cases));
}

TEST_F(RegistryHTTPTest, BodiesUpToEightMebibytesAreDecodedAndLargerOnesRefused)
{
    registry.script(JSONValue::makeObject({
        {"GET /largest", JSONValue::makeObject({{"size", std::int64_t(largestRegistryAnswerBytes)}})},
        {"GET /larger", JSONValue::makeObject({{"size", std::int64_t(largestRegistryAnswerBytes + 1)}})},
        {"GET /empty", JSONValue::makeObject({{"status", 204}})},
        {"GET /plain", JSONValue::makeObject({{"raw", "not json"}})},
        {"GET /packedLargest", JSONValue::makeObject({{"gzip", std::int64_t(largestRegistryAnswerBytes)}})},
        {"GET /packedBomb", JSONValue::makeObject({{"gzip", std::int64_t(1) << 30}})},
    }));
    EXPECT_EQ(get("/largest").string()->size(), std::size_t(largestRegistryAnswerBytes - 2));
    EXPECT_EQ(testing::failureOf([&] { (void)get("/larger"); }), "The registry response exceeds the supported size.");
    EXPECT_THROW((void)get("/empty"), JSONError);
    EXPECT_THROW((void)get("/plain"), JSONError);
    // The limit holds for what a compressed answer unpacks to.
    EXPECT_EQ(get("/packedLargest").string()->size(), std::size_t(largestRegistryAnswerBytes - 2));
    EXPECT_EQ(testing::failureOf([&] { (void)get("/packedBomb"); }),
              "The registry response exceeds the supported size.");
}

// A server that goes quiet, or talks for ever, costs a bounded wait and a
// bounded buffer, and the person reads why the answer did not come.
TEST_F(RegistryHTTPTest, AServerThatStallsOrNeverStopsIsLeftWithASentence)
{
    registry.script(JSONValue::makeObject({
        {"GET /stalled", JSONValue::makeObject({{"raw", "{\"id\":"}, {"stall", 30}})},
        {"GET /silent", JSONValue::makeObject({{"stall", 30}})},
        {"GET /mute", JSONValue::makeObject({{"delay", 30}})},
        {"GET /stalledRefusal", JSONValue::makeObject({{"status", 500}, {"raw", "<html>"}, {"stall", 30}})},
        {"GET /endless", JSONValue::makeObject({{"endless", true}})},
    }));
    const auto impatient = [&](const std::string &path) {
        QNetworkRequest request(QUrl(QString::fromStdString(registry.base() + path)));
        request.setTransferTimeout(300);
        return registry.http().send(request, "GET");
    };
    for (const char *path : {"/stalled", "/silent", "/mute"})
        EXPECT_EQ(testing::failureOf([&] { (void)testing::runTask(impatient(path)); }),
                  "The registry did not finish its answer in time. No automatic retry was made.")
            << path;
    try {
        (void)testing::runTask(impatient("/stalledRefusal"));
        ADD_FAILURE() << "a stalled 500 was taken as success";
    } catch (const RegistryHTTPError &error) {
        EXPECT_EQ(error.status(), 500);
    }
    EXPECT_EQ(testing::failureOf([&] { (void)get("/endless"); }), "The registry response exceeds the supported size.");
    EXPECT_EQ(registry.requests().size(), 5u);
}

// An answer cut short is no answer, even when what came is JSON itself.
TEST_F(RegistryHTTPTest, AConnectionClosedBeforeTheWholeAnswerIsAFailure)
{
    registry.script(JSONValue::makeObject({
        {"GET /cutAfterJSON", JSONValue::makeObject({{"raw", "{\"deleted\":true,\"id\":\"p1\"}"}, {"cut", 40}})},
        {"GET /cutInside", JSONValue::makeObject({{"raw", "{\"deleted\":"}, {"cut", 40}})},
        {"GET /hangup", JSONValue::makeObject({{"hangup", true}})},
    }));
    for (const char *path : {"/cutAfterJSON", "/cutInside", "/hangup"}) {
        const std::string failure = testing::failureOf([&] { (void)get(path); });
        EXPECT_EQ(failure.rfind("The registry could not be reached (", 0), 0u) << path << ": " << failure;
    }
}

TEST_F(RegistryHTTPTest, AServerTheSessionDoesNotTrustIsRefused)
{
    registry.script(JSONValue::makeObject({{"GET /me", JSONValue::makeObject({{"body", JSONValue::makeObject()}})}}));
    const QNetworkRequest request(QUrl(QString::fromStdString(registry.base() + "/me")));
    const std::string failure = testing::failureOf([&] { (void)testing::runTask(RegistryHTTP().send(request, "GET")); });
    EXPECT_EQ(failure.rfind("The registry could not be reached (", 0), 0u) << failure;
    EXPECT_TRUE(registry.requests().empty());
}

} // namespace
} // namespace quorl
