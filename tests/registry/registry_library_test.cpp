#include "core/processes/cancellation_token.h"
#include "core/quorl_error.h"
#include "registry/registry_account.h"
#include "registry/registry_library.h"
#include "registry/registry_pattern.h"
#include "registry/registry_publication.h"
#include "registry_library_fixture.h"
#include "support/run_task.h"
#include "support/wait_until.h"

#include <functional>

namespace quorl {
namespace {

using testing::RegistryLibraryTest;

GovernanceItem linkedTo(const std::string &id)
{
    GovernanceItem item;
    item.url = "/shop/" + id + ".md";
    item.registryID = id;
    return item;
}

// What an operation's task gives, left aside: only how it ends counts.
template<typename T>
QCoro::Task<void> ending(QCoro::Task<T> task)
{
    co_await std::move(task);
}

TEST_F(RegistryLibraryTest, RefreshFetchesEachLinkedIdOnceInOrderAndKeepsAFailurePerId)
{
    signInAs(testing::author);
    for (const char *id : {"a", "b", "c"})
        answer(std::string("GET /patterns/") + id, JSONValue::makeObject({{"body", patternJSON(id, 1, "Body.")}}));
    answer("GET /patterns/d", JSONValue::makeObject({{"status", 404}, {"body", JSONValue::makeObject()}}));
    GovernanceItem unlinked;
    unlinked.url = "/shop/mine.md";
    testing::runTask(library->refresh({linkedTo("b"), unlinked, linkedTo("a"), linkedTo("c"), linkedTo("a"),
                                       linkedTo("d")},
                                      {}));
    std::vector<std::string> fetched;
    for (const JSONValue &request : requestsTo("GET", "/patterns/"))
        fetched.push_back(*request["target"].string());
    EXPECT_EQ(fetched, (std::vector<std::string>{"/patterns/a", "/patterns/b", "/patterns/c", "/patterns/d"}));
    EXPECT_EQ(library->remote().size(), 3u);
    EXPECT_EQ(library->failures().at("d"), "This pattern is unavailable, private or no longer in the registry.");
    EXPECT_TRUE(library->lastChecked());
    EXPECT_TRUE(library->busy().empty());

    // A failed fetch drops the copy it had; a later success clears the note.
    answer("GET /patterns/a", JSONValue::makeObject({{"status", 500}, {"body", JSONValue::makeObject()}}));
    testing::runTask(library->refresh({linkedTo("a")}, {}));
    EXPECT_FALSE(library->remote().contains("a"));
    EXPECT_EQ(library->state(linkedTo("a")), PatternSyncState::unchecked);
    answer("GET /patterns/a", JSONValue::makeObject({{"body", patternJSON("a", 1, "Body.")}}));
    testing::runTask(library->refresh({linkedTo("a")}, {}));
    EXPECT_TRUE(library->remote().contains("a"));
    EXPECT_FALSE(library->failures().contains("a"));
}

TEST_F(RegistryLibraryTest, CancellingDuringTheSecondOfFiveIdsFetchesNoMore)
{
    signInAs(testing::author);
    for (const char *id : {"a", "b", "c", "d", "e"})
        answer(std::string("GET /patterns/") + id,
               JSONValue::makeObject({{"body", patternJSON(id, 1, "Body.")}, {"delay", 0.2}}));
    CancellationSource cancel;
    auto refreshing = library->refresh({linkedTo("e"), linkedTo("d"), linkedTo("c"), linkedTo("b"), linkedTo("a")},
                                       cancel.token());
    ASSERT_TRUE(testing::waitUntil([&] { return requestsTo("GET", "/patterns/b").size() == 1; }));
    EXPECT_TRUE(library->busy().contains("b"));
    cancel.cancel();
    testing::runTask(std::move(refreshing));
    EXPECT_EQ(requestsTo("GET", "/patterns/").size(), 2u);
    EXPECT_EQ(library->remote().size(), 2u);
    EXPECT_TRUE(library->busy().empty());
}

TEST_F(RegistryLibraryTest, ARefreshSkipsAnIdAnotherOperationHolds)
{
    signInAs(testing::author);
    answer("GET /patterns/a", JSONValue::makeObject({{"body", patternJSON("a", 1, "Body.")}, {"delay", 0.3}}));
    answer("GET /patterns/b", JSONValue::makeObject({{"body", patternJSON("b", 1, "Body.")}}));
    auto first = library->refresh({linkedTo("a")}, {});
    ASSERT_TRUE(testing::waitUntil([&] { return library->busy().contains("a"); }));
    testing::runTask(library->refresh({linkedTo("a"), linkedTo("b")}, {}));
    testing::runTask(std::move(first));
    EXPECT_EQ(requestsTo("GET", "/patterns/a").size(), 1u);
    EXPECT_EQ(requestsTo("GET", "/patterns/b").size(), 1u);
    EXPECT_EQ(library->remote().size(), 2u);
    EXPECT_TRUE(library->busy().empty());
}

TEST_F(RegistryLibraryTest, AnIdentityChangeDuringAFetchStoresNothingAndClearsTheCache)
{
    signInAs(testing::author);
    answer("GET /patterns/a", JSONValue::makeObject({{"body", patternJSON("a", 1, "Body.")}}));
    GovernanceItem linked = linkedTo("a");
    EXPECT_FALSE(library->canEdit(linked));
    testing::runTask(library->refresh({linked}, {}));
    EXPECT_TRUE(library->canEdit(linked));

    answer("GET /patterns/b", JSONValue::makeObject({{"body", patternJSON("b", 1, "Body.")}, {"delay", 0.3}}));
    auto fetching = library->fetch("b");
    ASSERT_TRUE(testing::waitUntil([&] { return !requestsTo("GET", "/patterns/b").empty(); }));
    quorl::testing::runTask(library->account().signOut());
    EXPECT_TRUE(library->remote().empty());
    EXPECT_FALSE(library->canEdit(linked));
    try {
        (void)testing::runTask(std::move(fetching));
        ADD_FAILURE() << "the fetch went through";
    } catch (const QuorlError &error) {
        EXPECT_EQ(error.message(), "The Quorl account changed. Refresh the registry.");
    }
    EXPECT_TRUE(library->remote().empty());
    EXPECT_FALSE(library->lastChecked());
}

TEST_F(RegistryLibraryTest, CanEditFollowsKindLinkAndAuthor)
{
    signInAs(testing::author);
    answer("GET /patterns/mine", JSONValue::makeObject({{"body", patternJSON("mine", 1, "Body.", testing::author)}}));
    answer("GET /patterns/theirs", JSONValue::makeObject({{"body", patternJSON("theirs", 1, "Body.", testing::otherAuthor)}}));
    testing::runTask(library->refresh({linkedTo("mine"), linkedTo("theirs")}, {}));
    GovernanceItem principle = linkedTo("theirs");
    principle.kind = GovernanceKind::principles;
    GovernanceItem unlinked;
    const struct {
        const char *name;
        GovernanceItem item;
        bool editable;
    } cases[] = {
        {"a principle", principle, true},
        {"an unlinked pattern", unlinked, true},
        {"the signed-in author's pattern", linkedTo("mine"), true},
        {"another author's pattern", linkedTo("theirs"), false},
        {"a linked pattern without a copy", linkedTo("unknown"), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(library->canEdit(c.item), c.editable) << c.name;
}

TEST_F(RegistryLibraryTest, WithoutAConfigurationEveryIdGetsTheNote)
{
    RegistryLibrary unconfigured(
        std::make_unique<RegistryAccount>(std::nullopt, RegistryAccount::Services{clock, browser, secrets, &defaults,
                                                                                  registry.http(), registry.base(), 0}),
        {clock, journal, nullptr});
    testing::runTask(unconfigured.refresh({linkedTo("a")}, {}));
    EXPECT_EQ(unconfigured.failures().at("a"), "The registry is not configured in this build.");
    EXPECT_TRUE(registry.requests().empty());
}

// A library that goes while one of its operations waits for the registry
// leaves that operation nothing to reach: once the answer comes it ends with
// the cancellation, a refresh quietly.
TEST_F(RegistryLibraryTest, AnOperationWhoseLibraryGoesWhileItWaitsEndsWithoutIt)
{
    answer("GET /patterns/p1", JSONValue::makeObject({{"body", patternJSON("p1", 3, "Body.")}}));
    const GovernanceItem linked =
        patternFile("linked.md", "---\nname: Errors\nregistryId: p1\nversion: 3\nvisibility: public\n---\nBody.\n");
    const std::string cancelled = CancellationError().what();
    const struct {
        const char *name;
        std::function<QCoro::Task<void>(RegistryLibrary &)> start;
        std::string failure;
    } cases[] = {
        {"a refresh", [&](RegistryLibrary &chosen) { return ending(chosen.refresh({linked}, {})); }, ""},
        {"a fetch", [](RegistryLibrary &chosen) { return ending(chosen.fetch("p1")); }, cancelled},
        {"a publication",
         [&](RegistryLibrary &chosen) { return ending(chosen.publish(linked, store, "public", std::nullopt)); },
         cancelled},
        {"a delete",
         [](RegistryLibrary &chosen) {
             return ending(chosen.remove(RegistryPattern::decode(patternJSON("p1", 3, "Body."))));
         },
         cancelled},
        {"a check of a lost publication",
         [&](RegistryLibrary &chosen) {
             RegistryPublicationStore(journal).write(
                 {linked.url, testing::author, linked.name, std::string("p1"), 2, RegistryPattern::hash(linked.content),
                  RegistryPattern::metadataHash(linked), clock.now()});
             return ending(chosen.recover(linked, store));
         },
         cancelled},
    };
    for (const auto &[name, start, failure] : cases) {
        SCOPED_TRACE(name);
        library = makeLibrary();
        signInAs(testing::author);
        auto waiting = start(*library);
        ASSERT_FALSE(waiting.isReady());
        library.reset();
        EXPECT_EQ(testing::failureOfTask(std::move(waiting)), failure);
    }
}

} // namespace
} // namespace quorl
