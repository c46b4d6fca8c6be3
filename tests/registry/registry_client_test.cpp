#include "core/json/json_value.h"
#include "core/quorl_error.h"
#include "fake_registry_service.h"
#include "registry/registry_client.h"
#include "support/failure_of.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

constexpr const char *userUUID = "3f2a9c1e-5b7d-4e8f-9a0b-1c2d3e4f5a6b";
const std::string patternFile = "---\nname: Errors\n---\nThrow errors with one sentence.\n";

constexpr const char *patternBodyHash = "0460974b73ac2da37066707fe2c117fca3d7f9d9d1b665036de23c56ebee2f00";

JSONValue storedPattern(const std::string &id, long long version)
{
    return JSONValue::makeObject({{"id", id},
                                  {"name", "Errors"},
                                  {"version", static_cast<std::int64_t>(version)},
                                  {"content", patternFile},
                                  {"contentHash", patternBodyHash},
                                  {"authorId", userUUID},
                                  {"authorName", "Ann"},
                                  {"visibility", "public"}});
}

class RegistryClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!registry.startFailure().empty())
            GTEST_SKIP() << registry.startFailure();
    }

    RegistryClient client(const std::string &basePath = "")
    {
        RegistryConfiguration configuration{"127.0.0.1", "client", "audience", registry.base() + basePath,
                                            "http://localhost:3000/callback", std::nullopt};
        return RegistryClient(configuration, registry.http());
    }

    JSONValue lastRequest() { return registry.requests().back(); }

    testing::FakeRegistryService registry;
};

TEST_F(RegistryClientTest, RequestsAreBuiltUnderTheBasePath)
{
    JSONValue me = JSONValue::makeObject({{"body", JSONValue::makeObject({{"userId", userUUID}})}});
    JSONValue found = JSONValue::makeObject(
        {{"body", JSONValue::makeObject({{"patterns", JSONValue::makeArray()}, {"total", 0}})}});
    registry.script(JSONValue::makeObject({{"GET /me", me}, {"GET /v1/me", me}, {"GET /v1/patterns", found}}));

    struct Case {
        std::string basePath;
        const char *target;
    };
    const Case bases[] = {{"", "/me"}, {"/", "/me"}, {"/v1", "/v1/me"}, {"/v1/", "/v1/me"}};
    for (const Case &c : bases) {
        EXPECT_EQ(testing::runTask(client(c.basePath).me("secret-a")).userId, userUUID);
        EXPECT_EQ(lastRequest()["target"].string(), c.target) << c.basePath;
        EXPECT_EQ(lastRequest()["headers"]["authorization"].string(), "Bearer secret-a");
    }

    (void)testing::runTask(client("/v1").search("", std::nullopt, std::nullopt));
    EXPECT_EQ(lastRequest()["target"].string(), "/v1/patterns?q=");
    EXPECT_TRUE(lastRequest()["headers"]["authorization"].isNull());
    (void)testing::runTask(client("/v1").search("error handling&co", std::string("u 1"), std::string("t")));
    EXPECT_EQ(lastRequest()["target"].string(), "/v1/patterns?q=error%20handling%26co&author=u%201");
}

TEST_F(RegistryClientTest, AnIdIsOneSegmentAndAnswersMustFitTheQuestion)
{
    registry.script(JSONValue::makeObject({
        {"GET /patterns/a%20b%2Fc", JSONValue::makeObject({{"body", storedPattern("a b/c", 2)}})},
        {"GET /patterns/a%20b%2Fc/versions/3", JSONValue::makeObject({{"body", storedPattern("a b/c", 2)}})},
        {"GET /patterns/other", JSONValue::makeObject({{"body", storedPattern("else", 2)}})},
        {"GET /patterns/missing", JSONValue::makeObject({{"status", 404}})},
    }));
    const RegistryPattern found = testing::runTask(client().pattern("a b/c", std::nullopt));
    EXPECT_EQ(found.contentHash, RegistryPattern::hash("Throw errors with one sentence."));
    EXPECT_TRUE(lastRequest()["headers"]["authorization"].isNull());
    EXPECT_EQ(testing::failureOf([&] { (void)testing::runTask(client().version("a b/c", 3, std::nullopt)); }),
              "The registry returned a different version.");
    EXPECT_EQ(lastRequest()["target"].string(), "/patterns/a%20b%2Fc/versions/3");
    EXPECT_EQ(testing::failureOf([&] { (void)testing::runTask(client().pattern("other", std::nullopt)); }),
              "The registry returned a different pattern identity.");
    try {
        (void)testing::runTask(client().pattern("missing", std::string("t")));
        ADD_FAILURE() << "a 404 was taken as a pattern";
    } catch (const RegistryHTTPError &error) {
        EXPECT_EQ(error.message(), "This pattern is unavailable, private or no longer in the registry.");
    }
}

TEST_F(RegistryClientTest, PublishSendsTheFileAndChecksTheStoredCopy)
{
    JSONValue renamed = storedPattern("p2", 1);
    registry.script(JSONValue::makeObject({
        {"POST /patterns", JSONValue::makeObject({{"body", storedPattern("p1", 1)}})},
        {"PUT /patterns/p1", JSONValue::makeObject({{"body", renamed}})},
    }));
    const QByteArray sent = QByteArray::fromStdString(patternFile);
    const RegistryPattern stored = testing::runTask(client().publish(sent, std::nullopt, std::nullopt, "t"));
    EXPECT_EQ(stored.content, patternFile);
    JSONValue request = lastRequest();
    EXPECT_EQ(request["method"].string(), "POST");
    EXPECT_EQ(request["body"].string(), patternFile);
    EXPECT_EQ(request["headers"]["content-type"].string(), "text/markdown; charset=utf-8");
    EXPECT_TRUE(request["headers"]["x-base-version"].isNull());

    EXPECT_EQ(testing::failureOf([&] { (void)testing::runTask(client().publish(sent, std::string("p1"), 1, "t")); }),
              "Publish returned a different pattern identity. Reload the registry before trying again.");
    request = lastRequest();
    EXPECT_EQ(request["method"].string(), "PUT");
    EXPECT_EQ(request["headers"]["x-base-version"].string(), "1");

    renamed.set("id", "p1");
    renamed.set("contentHash", RegistryPattern::hash("another text"));
    registry.script(JSONValue::makeObject({{"PUT /patterns/p1", JSONValue::makeObject({{"body", renamed}})}}));
    EXPECT_EQ(testing::failureOf([&] { (void)testing::runTask(client().publish(sent, std::string("p1"), 1, "t")); }),
              "The published response does not match its content hash. Review My patterns before retrying.");
}

// Whatever shape a pattern answer takes, the caller gets one sentence,
// never a crash or a pattern made of what was not asked for.
TEST_F(RegistryClientTest, APatternAnswerOfTheWrongShapeFailsWithASentence)
{
    const auto withField = [](const char *key, JSONValue value) {
        JSONValue body = storedPattern("p", 1);
        body.set(key, std::move(value));
        return body.encode();
    };
    const std::string answers[] = {
        withField("version", "1"),
        withField("version", JSONValue()),
        withField("version", 1.5),
        withField("version", 1e30),
        withField("version", -4),
        withField("name", 5),
        withField("name", JSONValue::makeArray()),
        withField("content", 7),
        withField("content", JSONValue()),
        withField("categories", "errors"),
        withField("categories", JSONValue::makeArray({JSONValue(1)})),
        withField("visibility", "Public"),
        withField("contentHash", RegistryPattern::hash("another text")),
        R"({"id":"p","version":1e400})",
        "[]",
        "\"p\"",
        "null",
        std::string(100'000, '[') + std::string(100'000, ']'),
        std::string(100'000, '{'),
    };
    for (const std::string &raw : answers) {
        registry.script(JSONValue::makeObject({{"GET /patterns/p", JSONValue::makeObject({{"raw", raw}})}}));
        try {
            (void)testing::runTask(client().pattern("p", std::nullopt));
            ADD_FAILURE() << raw.substr(0, 200) << " was taken as a pattern";
        } catch (const std::exception &error) {
            const std::string sentence = error.what();
            EXPECT_TRUE(sentence.find(". ") != std::string::npos || sentence.ends_with('.'))
                << raw.substr(0, 200) << ": " << sentence;
        }
    }
}

TEST_F(RegistryClientTest, IdentityAndDeletionMustBeConfirmed)
{
    const std::pair<JSONValue, std::string> identities[] = {
        {JSONValue::makeObject({{"userId", "12345"}}), "The registry did not return a Quorl user identity."},
        {JSONValue::makeObject({{"userId", "ann@example.org"}}), "The registry did not return a Quorl user identity."},
    };
    for (const auto &[body, sentence] : identities) {
        registry.script(JSONValue::makeObject({{"GET /me", JSONValue::makeObject({{"body", body}})}}));
        EXPECT_EQ(testing::failureOf([&] { (void)testing::runTask(client().me("t")); }), sentence);
    }
    registry.script(JSONValue::makeObject({
        {"DELETE /patterns/p1", JSONValue::makeObject({{"body", JSONValue::makeObject({{"deleted", true}, {"id", "p1"}})}})},
        {"DELETE /patterns/p2", JSONValue::makeObject({{"body", JSONValue::makeObject({{"deleted", true}, {"id", "p1"}})}})},
    }));
    EXPECT_NO_THROW(testing::runTask(client().remove("p1", "t")));
    EXPECT_EQ(testing::failureOf([&] { testing::runTask(client().remove("p2", "t")); }),
              "The registry did not confirm deletion. Refresh before retrying.");

    RegistryConfiguration broken{"", "c", "a", registry.base(), "http://localhost:3000/callback", std::nullopt};
    const std::size_t before = registry.requests().size();
    EXPECT_EQ(testing::failureOf([&] { (void)testing::runTask(RegistryClient(broken, registry.http()).me("t")); }),
              "Invalid Quorl registry configuration.");
    EXPECT_EQ(registry.requests().size(), before);
}

} // namespace
} // namespace quorl
