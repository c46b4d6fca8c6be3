#include "registry/registry_account.h"
#include "registry/registry_browser_model.h"
#include "registry_library_fixture.h"
#include "support/main_thread_stretch.h"
#include "support/run_task.h"
#include "support/wait_until.h"

#include <functional>
#include <vector>

namespace quorl {
namespace {

using testing::RegistryLibraryTest;

class RegistryBrowserModelTest : public RegistryLibraryTest {
protected:
    void SetUp() override
    {
        RegistryLibraryTest::SetUp();
        if (IsSkipped())
            return;
        model = std::make_unique<RegistryBrowserModel>(library->account(), project);
    }

    // The search answer of these patterns, after `delay` seconds.
    void found(std::vector<std::string> ids, double delay = 0, int status = 200)
    {
        JSONValue::Array patterns;
        for (const std::string &id : ids)
            patterns.push_back(patternJSON(id, 1, "Body."));
        const auto total = static_cast<std::int64_t>(patterns.size());
        answer("GET /patterns",
               JSONValue::makeObject({{"status", status},
                                      {"delay", delay},
                                      {"body", JSONValue::makeObject(
                                                   {{"patterns", JSONValue(std::move(patterns))}, {"total", total}})}}));
    }

    std::vector<std::string> shownIDs() const
    {
        std::vector<std::string> ids;
        for (const RegistryPattern &pattern : model->results())
            ids.push_back(pattern.id);
        return ids;
    }

    std::vector<std::string> searchTargets() const
    {
        std::vector<std::string> targets;
        for (const JSONValue &request : requestsTo("GET", "/patterns?"))
            targets.push_back(*request["target"].string());
        return targets;
    }

    std::unique_ptr<RegistryBrowserModel> model;
};

TEST_F(RegistryBrowserModelTest, SearchesMyOwnOrThePublicPatternsAsChosen)
{
    signInAs(testing::author);
    found({"p1", "p2"});
    model->setQuery(QStringLiteral("error pages"));
    testing::runTask(model->open());
    EXPECT_TRUE(model->mine());
    EXPECT_EQ(shownIDs(), (std::vector<std::string>{"p1", "p2"}));
    EXPECT_FALSE(model->busy());
    ASSERT_FALSE(searchTargets().empty());
    EXPECT_EQ(searchTargets().back(), std::string("/patterns?q=error%20pages&author=") + testing::author);
    EXPECT_EQ(requestsTo("GET", "/patterns?").back()["headers"]["authorization"].string(),
              std::string("Bearer access-") + testing::author);

    found({"p3"});
    model->setMine(false);
    ASSERT_TRUE(testing::waitUntil([&] { return !model->busy(); }));
    EXPECT_EQ(shownIDs(), (std::vector<std::string>{"p3"}));
    EXPECT_EQ(searchTargets().back(), "/patterns?q=error%20pages");
}

TEST_F(RegistryBrowserModelTest, OpeningSignedOutListsPublicPatternsWithoutAToken)
{
    found({"p1"});
    testing::runTask(model->open());
    ASSERT_TRUE(testing::waitUntil([&] { return !model->busy(); }));
    EXPECT_FALSE(model->mine());
    EXPECT_EQ(model->error(), std::nullopt);
    EXPECT_EQ(shownIDs(), (std::vector<std::string>{"p1"}));
    for (const JSONValue &request : requestsTo("GET", "/patterns?"))
        EXPECT_TRUE(request["headers"]["authorization"].isNull());
    // An empty search text is sent as an empty query.
    EXPECT_EQ(searchTargets().back(), "/patterns?q=");

    const std::size_t sent = searchTargets().size();
    model->setMine(true);
    ASSERT_TRUE(testing::waitUntil([&] { return !model->busy(); }));
    EXPECT_EQ(model->error(), "Sign in to Quorl to see your own patterns.");
    EXPECT_TRUE(model->results().empty());
    EXPECT_EQ(searchTargets().size(), sent);
}

TEST_F(RegistryBrowserModelTest, OnlyTheNewestSearchAppliesAndEndsBusy)
{
    struct Case {
        const char *name;
        std::function<void()> overtake;
        // The older search fails instead of answering.
        int staleStatus;
    };
    const std::vector<Case> cases{
        {"a second search", [this] { model->startSearch(); }, 200},
        {"a change to My patterns", [this] { model->setMine(!model->mine()); }, 200},
        {"a sign-out", [this] { quorl::testing::runTask(library->account().signOut()); }, 200},
        {"a second search, the first failing", [this] { model->startSearch(); }, 500},
    };
    for (const Case &c : cases) {
        signInAs(testing::author);
        model->setMine(false);
        ASSERT_TRUE(testing::waitUntil([&] { return !model->busy(); })) << c.name;
        found({"stale"}, 0.5, c.staleStatus);
        const std::size_t before = searchTargets().size();
        auto stale = model->search();
        // Its answer is fixed once the registry has the request.
        ASSERT_TRUE(testing::waitUntil([&] { return searchTargets().size() > before; })) << c.name;
        found({"fresh"});
        c.overtake();
        testing::runTask(std::move(stale));
        ASSERT_TRUE(testing::waitUntil([&] { return !model->busy(); })) << c.name;
        EXPECT_EQ(shownIDs(), (std::vector<std::string>{"fresh"})) << c.name;
        EXPECT_EQ(model->error(), std::nullopt) << c.name;
    }
}

TEST_F(RegistryBrowserModelTest, WithoutAConfigurationNothingIsSent)
{
    RegistryAccount unconfigured(std::nullopt, RegistryAccount::Services{clock, browser, secrets, &defaults,
                                                                         registry.http(), registry.base(), 0});
    RegistryBrowserModel page(unconfigured, project);
    testing::runTask(page.open());
    ASSERT_TRUE(testing::waitUntil([&] { return !page.busy(); }));
    EXPECT_EQ(page.error(), "Registry configuration is missing from this build.");
    EXPECT_TRUE(registry.requests().empty());
}

TEST_F(RegistryBrowserModelTest, MarksResultsTheProjectHoldsAndReviewsThemWithTheFile)
{
    const GovernanceItem linked = patternFile("errors.md", "---\nname: Errors\nregistryId: p1\n---\nBody.\n");
    patternFile("plain.md", "---\nname: Plain\n---\nBody.\n");
    found({"p1", "p2"});
    model->setMine(false);
    ASSERT_TRUE(testing::waitUntil([&] { return !model->busy(); }));
    ASSERT_EQ(model->results().size(), 2u);
    EXPECT_TRUE(model->inProject(model->results()[0]));
    EXPECT_FALSE(model->inProject(model->results()[1]));

    model->choose(model->results()[0]);
    ASSERT_TRUE(model->review());
    EXPECT_EQ(model->review()->id(), linked.url.string());
    EXPECT_EQ(model->review()->remoteID, "p1");
    model->choose(model->results()[1]);
    EXPECT_EQ(model->review()->id(), "p2");
    EXPECT_FALSE(model->review()->item);

    const std::size_t sent = searchTargets().size();
    model->reviewClosed();
    EXPECT_FALSE(model->review());
    ASSERT_TRUE(testing::waitUntil([&] { return !model->busy() && searchTargets().size() == sent + 1; }));
}

// The project's pattern files are read at every search; a library slow to
// read, such as one whose front matter runs to hundreds of thousands of
// keys, holds up the search but not the window.
TEST_F(RegistryBrowserModelTest, ReadsTheProjectsPatternsOffTheMainThread)
{
    std::string heavy = "---\nname: Heavy\nregistryId: p1\n";
    for (int key = 0; heavy.size() < 400'000; ++key)
        heavy += "k" + std::to_string(key) + ": 1\n";
    patternFile("heavy.md", heavy + "---\nBody.\n");
    found({"p1"});
    testing::MainThreadStretchWatch watch;
    model->setMine(false);
    ASSERT_TRUE(testing::waitUntil([&] { return !model->busy(); }, std::chrono::seconds(60)));
    EXPECT_LE(watch.stop().count(), testing::longestMainThreadStretchAllowed().count())
        << "the longest stretch of the main thread, in microseconds of its own time";
    ASSERT_EQ(model->results().size(), 1u);
    EXPECT_TRUE(model->inProject(model->results()[0]));
}

// A page that goes while its search waits, for a fresh token or for the
// registry's answer, is never reached again: once the wait ends the search
// stops, and one whose token came after the page went asks the registry
// nothing.
TEST_F(RegistryBrowserModelTest, ASearchWhoseModelGoesWhileItWaitsStops)
{
    // Each case makes its own page: the fixture's would search on the sign-in.
    model.reset();
    signInAs(testing::author);
    found({"p1"});
    answer("POST /oauth/token",
           JSONValue::makeObject({{"body", JSONValue::makeObject({{"access_token", "fresh"},
                                                                  {"expires_in", 3600},
                                                                  {"token_type", "bearer"}})}}));
    const struct {
        const char *name;
        bool tokenExpired;
        std::size_t searches;
    } cases[] = {
        {"for a fresh token", true, 0},
        {"for the registry's answer", false, 1},
    };
    for (const auto &[name, tokenExpired, searches] : cases) {
        SCOPED_TRACE(name);
        if (tokenExpired)
            clock.advance(std::chrono::hours(1));
        const std::size_t before = searchTargets().size();
        model = std::make_unique<RegistryBrowserModel>(library->account(), project);
        auto searching = model->search();
        ASSERT_FALSE(searching.isReady());
        model.reset();
        testing::runTask(std::move(searching));
        EXPECT_EQ(searchTargets().size(), before + searches);
    }
}

} // namespace
} // namespace quorl
