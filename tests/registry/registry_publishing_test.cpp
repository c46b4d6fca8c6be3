#include "core/files/file_access.h"
#include "core/quorl_error.h"
#include "governance/governance_notifications.h"
#include "registry/registry_account.h"
#include "registry/registry_http.h"
#include "registry/registry_library.h"
#include "registry/registry_pattern.h"
#include "registry/registry_publication.h"
#include "registry_library_fixture.h"
#include "support/run_task.h"
#include "support/wait_until.h"

#include <functional>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using testing::RegistryLibraryTest;

constexpr const char *unlinkedText = "---\nname: Errors\n---\nBody.\n";
constexpr const char *linkedText = "---\nname: Errors\nregistryId: p1\nversion: 3\nvisibility: public\n---\nBody.\n";

class RegistryPublishingTest : public RegistryLibraryTest {
protected:
    void SetUp() override
    {
        RegistryLibraryTest::SetUp();
        if (IsSkipped())
            return;
        signInAs(testing::author);
    }

    QCoro::Task<RegistryPublished> publish(const GovernanceItem &item, std::optional<std::int64_t> reviewed = {})
    {
        return library->publish(item, store, "public", reviewed);
    }

    std::optional<RegistryPublication> recordOf(const GovernanceItem &item) const
    {
        return RegistryPublicationStore(journal).read(item.url);
    }
};

TEST_F(RegistryPublishingTest, EveryWayOutClearsTheFlagsAndSettlesTheJournalAsItsOutcomeAllows)
{
    const std::string outcomeOpen = "The publication outcome needs checking: ";
    struct Case {
        const char *name;
        const char *file;
        std::function<void()> script;
        std::string sentence;
        bool recordStays;
        bool sent;
    };
    const auto created = [](JSONValue body) {
        return JSONValue::makeObject({{"status", 201}, {"body", std::move(body)}});
    };
    const std::vector<Case> cases{
        {"a refusal", unlinkedText,
         [this] { answer("POST /patterns", JSONValue::makeObject({{"status", 403}, {"body", JSONValue::makeObject()}})); },
         RegistryHTTPError(403).message(), false, true},
        {"a server failure", unlinkedText,
         [this] { answer("POST /patterns", JSONValue::makeObject({{"status", 500}, {"body", JSONValue::makeObject()}})); },
         outcomeOpen + RegistryHTTPError(500).message() + " Use Check publication; nothing will be resent automatically.",
         true, true},
        {"an unreadable answer", unlinkedText,
         [this] { answer("POST /patterns", JSONValue::makeObject({{"raw", "not json"}})); }, outcomeOpen,
         true, true},
        {"an answer by another author", unlinkedText,
         [this, created] { answer("POST /patterns", created(patternJSON("p9", 1, "Body.", testing::otherAuthor))); },
         "The registry returned an unexpected author. Refresh before continuing.", true, true},
        {"a stale base", linkedText,
         [this] { answer("GET /patterns/p1", JSONValue::makeObject({{"body", patternJSON("p1", 4, "Body.")}})); },
         RegistryHTTPError(409).message(), false, false},
        {"another author's pattern", linkedText,
         [this] {
             answer("GET /patterns/p1",
                      JSONValue::makeObject({{"body", patternJSON("p1", 3, "Body.", testing::otherAuthor)}}));
         },
         "Only the author can publish this pattern.", false, false},
    };
    for (const Case &c : cases) {
        fs::remove_all(project);
        fs::remove_all(journal);
        const GovernanceItem item = patternFile("errors.md", c.file);
        c.script();
        const std::size_t before = registry.requests().size();
        const std::string failure = testing::failureOfTask(publish(item));
        EXPECT_EQ(failure.substr(0, c.sentence.size()), c.sentence) << c.name << ": " << failure;
        EXPECT_FALSE(c.sentence.empty()) << c.name;
        EXPECT_TRUE(library->busy().empty()) << c.name;
        EXPECT_FALSE(library->publishing()) << c.name;
        EXPECT_EQ(recordOf(item).has_value(), c.recordStays) << c.name;
        bool sent = false;
        const auto requests = registry.requests();
        for (std::size_t index = before; index < requests.size(); ++index)
            sent = sent || requests[index]["method"].string() != "GET";
        EXPECT_EQ(sent, c.sent) << c.name;
        EXPECT_EQ(readWholeFile(item.url), c.file) << c.name;
        if (c.recordStays) {
            EXPECT_EQ(testing::failureOfTask(publish(item)),
                      "A previous publication needs checking. Use Check publication before publishing again.")
                << c.name;
        }
    }
}

TEST_F(RegistryPublishingTest, AFirstPublicationIsJournalledBeforeItLeavesAndRecordedInTheFile)
{
    const GovernanceItem item = patternFile("errors.md", unlinkedText);
    JSONValue created = JSONValue::makeObject({{"status", 201}, {"body", patternJSON("p-new", 1, "Body.")}});
    created.set("expectFile", RegistryPublicationStore(journal).recordFile(item.url).string());
    answer("POST /patterns", created);
    const RegistryPublished published = testing::runTask(publish(item));
    EXPECT_EQ(published.notice, std::nullopt);
    EXPECT_EQ(published.item.registryID, "p-new");
    EXPECT_EQ(published.item.version, 1);
    EXPECT_EQ(published.item.lastSyncedHash, RegistryPattern::hash("Body."));
    const auto sent = requestsTo("POST", "/patterns");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.front()["fileExisted"].boolean(), true);
    EXPECT_TRUE(sent.front()["headers"]["x-base-version"].isNull());
    EXPECT_EQ(recordOf(item), std::nullopt);
    EXPECT_EQ(library->remote().at("p-new").content,
              "---\ncategories: []\ndescription: ''\nmatch: ''\nname: Errors\nversion: 1\nvisibility: public\n---\n\n"
              "Body.\n");
    EXPECT_EQ(library->state(published.item), PatternSyncState::synced);
    EXPECT_FALSE(library->publishing());
}

TEST_F(RegistryPublishingTest, ARegistryThatKeepsOtherMetadataGivesANoticeWithTheWrittenItem)
{
    const GovernanceItem item = patternFile("errors.md", linkedText);
    answer("GET /patterns/p1", JSONValue::makeObject({{"body", patternJSON("p1", 3, "Old.")}}));
    JSONValue normalised = patternJSON("p1", 4, "Body.");
    normalised.set("description", "Tidied by the registry");
    answer("PUT /patterns/p1", JSONValue::makeObject({{"body", normalised}}));
    const RegistryPublished published = testing::runTask(publish(item));
    EXPECT_EQ(published.notice,
              "Published version 4, but the registry retained different shared metadata. Your requested values remain "
              "locally as Changes to publish. Review the registry copy before publishing again.");
    EXPECT_EQ(published.item.version, 4);
    EXPECT_EQ(readWholeFile(item.url), published.item.source.toStdString());
    EXPECT_EQ(library->state(published.item), PatternSyncState::modified);
    EXPECT_EQ(requestsTo("PUT", "/patterns/p1").front()["headers"]["x-base-version"].string(), "3");
    EXPECT_EQ(recordOf(item), std::nullopt);
}

TEST_F(RegistryPublishingTest, ARecordThatCannotBeRemovedAfterTheFileRecordedThePublicationIsANotice)
{
    const GovernanceItem item = patternFile("errors.md", unlinkedText);
    answer("POST /patterns", JSONValue::makeObject({{"status", 201}, {"body", patternJSON("p-new", 1, "Body.")}}));
    // Once the file is written, something takes the record's place that
    // cannot be removed as a file.
    const fs::path record = RegistryPublicationStore(journal).recordFile(item.url);
    const NotificationHub::Subscription blocking = hub.subscribe(governanceSavedNotification, [&](QObject *) {
        fs::remove(record);
        writeFileAtomically(record / "held", "x");
    });
    const RegistryPublished published = testing::runTask(publish(item));
    ASSERT_TRUE(published.notice);
    EXPECT_TRUE(published.notice->starts_with("Published version 1 and recorded it in the local file, but its pending "
                                              "publication record could not be removed: "))
        << *published.notice;
    EXPECT_TRUE(published.notice->ends_with(" Use Check publication or Allow another publish to settle it."));
    EXPECT_EQ(published.item.registryID, "p-new");
    EXPECT_EQ(readWholeFile(item.url), published.item.source.toStdString());
    EXPECT_FALSE(library->publishing());
    EXPECT_TRUE(library->busy().empty());
}

TEST_F(RegistryPublishingTest, APublishWhileADeleteAwaitsItsTokenIsRefusedAndTheQuitGuardWaitsForIt)
{
    answer("GET /patterns/p1", JSONValue::makeObject({{"body", patternJSON("p1", 3, "Body.")}}));
    answer("DELETE /patterns/p1", JSONValue::makeObject({{"body", JSONValue::makeObject({{"deleted", true}, {"id", "p1"}})}}));
    answer("POST /oauth/token", JSONValue::makeObject(
                                    {{"delay", 0.4},
                                     {"body", JSONValue::makeObject({{"access_token", "fresh"},
                                                                     {"refresh_token", "fresh-refresh"},
                                                                     {"expires_in", 3600},
                                                                     {"token_type", "Bearer"}})}}));
    const RegistryPattern copy = RegistryPattern::decode(patternJSON("p1", 3, "Body."));
    clock.advance(std::chrono::hours(2));
    auto deleting = library->remove(copy);
    EXPECT_TRUE(library->publishing());
    const GovernanceItem other = patternFile("other.md", "---\nname: Other\n---\nOther.\n");
    EXPECT_EQ(testing::failureOfTask(publish(other)), "This pattern already has an operation in progress.");
    EXPECT_EQ(testing::failureOfTask(library->recover(other, store)),
              "Sign in to the publishing account before checking this operation.");
    EXPECT_TRUE(library->publishing());
    // An identity change forgets the copies, never what an operation holds.
    library->clear();
    EXPECT_TRUE(library->publishing());
    EXPECT_TRUE(library->busy().contains("p1"));
    testing::runTask(std::move(deleting));
    EXPECT_FALSE(library->publishing());
    EXPECT_TRUE(library->busy().empty());
    EXPECT_EQ(library->failures().at("p1"), "Deleted from the registry. Local files have been retained.");
    EXPECT_EQ(requestsTo("DELETE", "/patterns/p1").front()["headers"]["authorization"].string(), "Bearer fresh");
    EXPECT_TRUE(requestsTo("POST", "/patterns").empty());
}

TEST_F(RegistryPublishingTest, DeletingAPatternThatMovedOnDeletesNothing)
{
    answer("GET /patterns/p1", JSONValue::makeObject({{"body", patternJSON("p1", 4, "Body.")}}));
    const RegistryPattern seen = RegistryPattern::decode(patternJSON("p1", 3, "Body."));
    EXPECT_EQ(testing::failureOfTask(library->remove(seen)), "This pattern changed. Review the latest version before deleting it.");
    EXPECT_TRUE(requestsTo("DELETE", "/").empty());
    const RegistryPattern theirs = RegistryPattern::decode(patternJSON("p1", 4, "Body.", testing::otherAuthor));
    EXPECT_EQ(testing::failureOfTask(library->remove(theirs)), "Sign in as the author before deleting this pattern.");
    EXPECT_FALSE(library->publishing());
}

} // namespace
} // namespace quorl
