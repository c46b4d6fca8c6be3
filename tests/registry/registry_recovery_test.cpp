#include "core/files/file_access.h"
#include "core/quorl_error.h"
#include "registry/registry_account.h"
#include "registry/registry_keychain.h"
#include "registry/registry_library.h"
#include "registry/registry_pattern.h"
#include "registry/registry_publication.h"
#include "registry_library_fixture.h"
#include "support/run_task.h"
#include "support/test_paths.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QSslCertificate>

#include <functional>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using testing::RegistryLibraryTest;

constexpr const char *firstText = "---\nname: Errors\n---\nBody.\n";
constexpr const char *noUniquePublication =
    "No unique publication could be confirmed. Check My patterns before allowing another publish. Nothing has been "
    "sent again.";

class RegistryRecoveryTest : public RegistryLibraryTest {
protected:
    RegistryPublication recordFor(const GovernanceItem &item, std::optional<std::string> id,
                                  std::optional<std::int64_t> base) const
    {
        return {item.url,
                testing::author,
                item.name,
                std::move(id),
                base,
                RegistryPattern::hash(item.content),
                RegistryPattern::decode(patternJSON("any", 1, "Body.")).metadataHash(),
                clock.now()};
    }

    JSONValue searchAnswer(std::vector<JSONValue> patterns)
    {
        JSONValue::Array found(patterns.begin(), patterns.end());
        const auto total = static_cast<std::int64_t>(found.size());
        return JSONValue::makeObject(
            {{"body", JSONValue::makeObject({{"patterns", JSONValue(std::move(found))}, {"total", total}})}});
    }
};

TEST_F(RegistryRecoveryTest, ASettledCheckRecordsThePublicationAndDropsTheRecord)
{
    signInAs(testing::author);
    JSONValue otherName = patternJSON("p8", 1, "Body.");
    otherName.set("name", "Errors, again");
    struct Case {
        const char *name;
        const char *file;
        std::optional<std::string> id;
        std::optional<std::int64_t> base;
        std::function<void()> script;
        std::string sentence;
        std::int64_t recordedVersion;
        std::int64_t cachedVersion;
    };
    const std::vector<Case> cases{
        {"by its id", firstText, "p1", std::nullopt,
         [this] { answer("GET /patterns/p1", JSONValue::makeObject({{"body", patternJSON("p1", 1, "Body.")}})); }, "",
         1, 1},
        {"after the registry moved on",
         "---\nname: Errors\nregistryId: p1\nversion: 4\n---\nBody.\n", "p1", 4,
         [this] {
             answer("GET /patterns/p1", JSONValue::makeObject({{"body", patternJSON("p1", 7, "Later.")}}));
             answer("GET /patterns/p1/versions/5", JSONValue::makeObject({{"body", patternJSON("p1", 5, "Body.")}}));
         },
         "", 5, 7},
        {"by a search leaving one", firstText, std::nullopt, std::nullopt,
         [&, this] {
             answer("GET /patterns", searchAnswer({patternJSON("p2", 1, "Body."), otherName,
                                                   patternJSON("p3", 1, "Body.", testing::otherAuthor)}));
             answer("GET /patterns/p2", JSONValue::makeObject({{"body", patternJSON("p2", 1, "Body.")}}));
         },
         "", 1, 1},
        {"by a search leaving none", firstText, std::nullopt, std::nullopt,
         [&, this] { answer("GET /patterns", searchAnswer({otherName})); }, noUniquePublication, 0, 0},
        {"by a search leaving two", firstText, std::nullopt, std::nullopt,
         [this] { answer("GET /patterns", searchAnswer({patternJSON("p2", 1, "Body."), patternJSON("p4", 1, "Body.")})); },
         noUniquePublication, 0, 0},
        {"a copy that differs", firstText, "p1", std::nullopt,
         [this] { answer("GET /patterns/p1", JSONValue::makeObject({{"body", patternJSON("p1", 1, "Other.")}})); },
         "The registry copy does not match the pending publication. Review My patterns before allowing another "
         "publish. Your local file is unchanged.",
         0, 0},
    };
    for (const Case &c : cases) {
        fs::remove_all(project);
        fs::remove_all(journal);
        const GovernanceItem item = patternFile("errors.md", c.file);
        RegistryPublicationStore(journal).write(recordFor(item, c.id, c.base));
        c.script();
        const std::size_t before = registry.requests().size();
        const std::string failure = testing::failureOfTask(library->recover(item, store));
        EXPECT_EQ(failure, c.sentence) << c.name;
        EXPECT_FALSE(library->publishing()) << c.name;
        const auto requests = registry.requests();
        for (std::size_t index = before; index < requests.size(); ++index)
            EXPECT_EQ(requests[index]["method"].string(), "GET") << c.name;
        if (!c.sentence.empty()) {
            EXPECT_TRUE(library->pending(item)) << c.name;
            EXPECT_EQ(readWholeFile(item.url), c.file) << c.name;
            continue;
        }
        EXPECT_EQ(library->pending(item), std::nullopt) << c.name;
        const GovernanceItem written = store.list().items.at(0);
        EXPECT_EQ(written.version, c.recordedVersion) << c.name;
        EXPECT_EQ(written.lastSyncedHash, RegistryPattern::hash("Body.")) << c.name;
        EXPECT_EQ(library->remote().at(*written.registryID).version, c.cachedVersion) << c.name;
    }
}

TEST_F(RegistryRecoveryTest, OnlyThePublisherMayCheck)
{
    signInAs(testing::otherAuthor);
    const GovernanceItem item = patternFile("errors.md", firstText);
    const std::string refused = "Sign in to the publishing account before checking this operation.";
    EXPECT_EQ(testing::failureOfTask(library->recover(item, store)), refused);
    RegistryPublicationStore(journal).write(recordFor(item, "p1", std::nullopt));
    EXPECT_EQ(testing::failureOfTask(library->recover(item, store)), refused);
    EXPECT_TRUE(library->pending(item));
    library->forgetPending(item);
    library->forgetPending(item);
    EXPECT_EQ(library->pending(item), std::nullopt);
    EXPECT_TRUE(registry.requests().size() == 1u) << "only the sign-in's /me";
}

TEST_F(RegistryRecoveryTest, APublicationCutOffByACrashIsSettledByAFreshProcess)
{
    signInAs(testing::author);
    const GovernanceItem item = patternFile("errors.md", firstText);
    answer("POST /patterns",
           JSONValue::makeObject({{"delay", 120}, {"status", 201}, {"body", patternJSON("p-new", 1, "Body.")}}));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUORL_TEST_REGISTRY"), QString::fromStdString(registry.base()));
    environment.insert(QStringLiteral("QUORL_TEST_ROOT"), QString::fromStdString(root.string()));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=RegistryPublishingChild.DISABLED_PublishesTheProjectsErrorsPattern")});
    ASSERT_TRUE(testing::waitUntil([&] { return !requestsTo("POST", "/patterns").empty(); }, std::chrono::seconds(60)))
        << child.readAllStandardOutput().toStdString();
    child.kill();
    child.waitForFinished(10000);

    const std::optional<RegistryPublication> left = library->pending(item);
    ASSERT_TRUE(left);
    EXPECT_EQ(left->registryID, std::nullopt);
    EXPECT_EQ(left->author, testing::author);
    answer("GET /patterns", searchAnswer({patternJSON("p-new", 1, "Body.")}));
    answer("GET /patterns/p-new", JSONValue::makeObject({{"body", patternJSON("p-new", 1, "Body.")}}));
    const GovernanceItem settled = testing::runTask(library->recover(item, store));
    EXPECT_EQ(settled.registryID, "p-new");
    EXPECT_EQ(readWholeFile(item.url), settled.source.toStdString());
    EXPECT_EQ(library->pending(item), std::nullopt);
    EXPECT_EQ(requestsTo("POST", "/patterns").size(), 1u);
    EXPECT_EQ(requestsTo("GET", "/patterns?q=Errors&author=").size(), 1u);
}

// The child of the crash test: publishes the pattern of the project its
// parent made and waits for an answer the stand-in never gives in time.
TEST(RegistryPublishingChild, DISABLED_PublishesTheProjectsErrorsPattern)
{
    const fs::path root = qEnvironmentVariable("QUORL_TEST_ROOT").toStdString();
    const std::string base = qEnvironmentVariable("QUORL_TEST_REGISTRY").toStdString();
    QNetworkAccessManager session;
    QSslConfiguration trust = QSslConfiguration::defaultConfiguration();
    trust.setCaCertificates(QSslCertificate::fromPath(
        QString::fromStdString(testing::testSourcePath("fakes/registry_tls/test_ca.pem"))));
    testing::ManualClock clock;
    testing::UnusedBrowser browser;
    OwnerFileSecretStore secrets(root / "sign-in.json");
    RegistryConfiguration configuration{"127.0.0.1", "client", "audience", base, "http://localhost:3000/callback",
                                        std::nullopt};
    RegistryLibrary library(std::make_unique<RegistryAccount>(
                                configuration, RegistryAccount::Services{clock, browser, secrets, nullptr,
                                                                         RegistryHTTP(session, trust), base, 0}),
                            {clock, root / "data" / "Registry Publications", nullptr});
    testing::runTask(library.account().restore());
    const GovernanceStore store(root / "shop", GovernanceKind::patterns);
    const GovernanceItem item = store.list().items.at(0);
    (void)testing::runTask(library.publish(item, store, "public", std::nullopt));
    ADD_FAILURE() << "the stand-in answered before the parent ended this process";
}

} // namespace
} // namespace quorl
