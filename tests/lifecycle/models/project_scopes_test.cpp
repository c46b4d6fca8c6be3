#include "conversations/lifecycle_record_fixture.h"
#include "core/quorl_error.h"
#include "lifecycle/models/project_scopes.h"
#include "record/setup/project_test.h"
#include "record/setup/scope.h"
#include "record/setup/scope_path.h"
#include "record/setup/test_scope.h"
#include "support/failure_of.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing::failureOf;
using testing::runTask;

class ProjectScopesTest : public testing::LifecycleRecordTest {
protected:
    ProjectTest addTest(const std::string &name, TestStatus status = TestStatus::approved)
    {
        return add(ProjectTest(name, "unit", "npm test", std::string("it works"), status, std::nullopt, std::nullopt,
                               std::nullopt, std::nullopt, std::nullopt));
    }
    ScopeChoice choice(const ProjectTest &test) { return {test.id, test.name, ScopeKind::app}; }
    ScopeChoice choice(const Surface &surface) { return {surface.id, surface.name, ScopeKind::app}; }
    ProjectScopes load() { return runTask(ProjectScopes::load(store)); }
    void create(ScopeCard card) { runTask(ProjectScopes::create(std::move(card), store)); }
    void save(ScopeCard card) { runTask(ProjectScopes::save(std::move(card), store)); }
    std::vector<TestScope> links(bool includeDeleted = false)
    {
        return runTask(store->list<TestScope>(includeDeleted));
    }
    static ScopeCard card(std::string name, std::vector<std::string> paths = {})
    {
        return ScopeCard{QUuid::createUuid(), std::move(name), ScopeKind::app, std::move(paths), {}, {}};
    }
};

TEST_F(ProjectScopesTest, AnEmptyRecordStillOffersItsTestsAndSurfaces)
{
    const ProjectTest unit = addTest("unit");
    addTest("old", TestStatus::retired);
    const ProjectTest found = addTest("found", TestStatus::discovered);
    const Surface web = addSurface("web");
    const ProjectScopes all = load();
    EXPECT_TRUE(all.scopes.empty());
    EXPECT_EQ(all.tests, (std::vector<ScopeChoice>{choice(unit), choice(found)}));
    EXPECT_EQ(all.surfaces, std::vector<ScopeChoice>{choice(web)});
}

TEST_F(ProjectScopesTest, CreateTrimsAndKeepsPathsInOrderWithRepeats)
{
    const ProjectTest unit = addTest("unit");
    const Surface web = addSurface("web");
    const Surface phone = addSurface("phone");
    ScopeCard created = card(" \t\u00a0checkout\u2003 ", {"packages/ios/**", "", "  api/** \t", "packages/ios/**"});
    created.kind = ScopeKind::feature;
    created.tests = {choice(unit)};
    created.surfaces = {choice(web), choice(phone)};
    create(created);
    const ProjectScopes all = load();
    ASSERT_EQ(all.scopes.size(), 1U);
    const ScopeCard &stored = all.scopes.front();
    EXPECT_NE(stored.id, created.id) << "a new card's id is not used";
    EXPECT_EQ(stored.name, "checkout");
    EXPECT_EQ(stored.kind, ScopeKind::feature);
    EXPECT_EQ(stored.paths, (std::vector<std::string>{"packages/ios/**", "api/**", "packages/ios/**"}));
    EXPECT_EQ(stored.tests, std::vector<ScopeChoice>{choice(unit)});
    // Surfaces come by name.
    EXPECT_EQ(stored.surfaces, (std::vector<ScopeChoice>{choice(phone), choice(web)}));
}

TEST_F(ProjectScopesTest, RefusesWhatWouldBreakANameAndWritesNothing)
{
    create(card("ios"));
    const ScopeCard ios = load().scopes.front();
    create(card("api"));
    const ScopeCard api = load().scopes.back();
    const ProjectScopes before = load();
    ScopeCard gone = card("web");
    ScopeCard renamed = api;
    renamed.name = " ios ";
    struct Case {
        const char *name;
        std::function<void()> write;
        const char *sentence;
    };
    const std::vector<Case> cases{
        {"create without a name", [&] { create(card(" \t ")); }, "A scope needs its name."},
        {"save without a name", [&] { save(ScopeCard{ios.id, "\u3000", ScopeKind::app, {}, {}, {}}); },
         "A scope needs its name."},
        {"create a taken name", [&] { create(card("ios ")); }, "A scope named ios already exists."},
        {"rename onto another", [&] { save(renamed); }, "A scope named ios already exists."},
        {"save a scope never stored", [&] { save(gone); }, "This scope is no longer in the record."},
    };
    for (const Case &testCase : cases) {
        EXPECT_EQ(failureOf(testCase.write), testCase.sentence) << testCase.name;
        EXPECT_EQ(load(), before) << testCase.name;
    }

    runTask(store->remove<Scope>(ios.id));
    ScopeCard deleted = ios;
    deleted.paths = {"ios/**"};
    EXPECT_EQ(failureOf([&] { save(deleted); }), "This scope is no longer in the record.");

    // The deleted scope frees its name; a name differing in case was never taken.
    renamed.name = "ios";
    save(renamed);
    create(card("IOS"));
    std::vector<std::string> names;
    for (const ScopeCard &each : load().scopes)
        names.push_back(each.name);
    EXPECT_EQ(names, (std::vector<std::string>{"ios", "IOS"}));
}

TEST_F(ProjectScopesTest, ALinkThatCannotBeWrittenLeavesNoHalfOfTheScope)
{
    const ProjectTest unit = addTest("unit");
    const Surface web = addSurface("web");
    create(card("ios", {"ios/**"}));
    const ScopeCard ios = load().scopes.front();
    const ProjectScopes before = load();
    // A test the record does not hold, as one deleted while the card was open.
    const ScopeChoice missing{QUuid::createUuid(), "gone", ScopeKind::app};

    ScopeCard created = card("api", {"api/**"});
    created.surfaces = {choice(web)};
    created.tests = {choice(unit), missing};
    EXPECT_ANY_THROW(create(created));
    EXPECT_EQ(load(), before);

    ScopeCard changed = ios;
    changed.name = "phone";
    changed.paths = {"phone/**"};
    changed.surfaces = {choice(web)};
    changed.tests = {choice(unit), missing};
    EXPECT_ANY_THROW(save(changed));
    EXPECT_EQ(load(), before);
    EXPECT_TRUE(links(true).empty());
}

TEST_F(ProjectScopesTest, SavingChangesOnlyTheLinksThatDiffer)
{
    const ProjectTest unit = addTest("unit");
    const ProjectTest e2e = addTest("e2e");
    const ProjectTest smoke = addTest("smoke");
    const ProjectTest old = addTest("old");
    ScopeCard created = card("web", {"web/**"});
    created.tests = {choice(unit), choice(e2e), choice(old)};
    create(created);
    ScopeCard stored = load().scopes.front();
    ProjectTest retired = old;
    retired.status = TestStatus::retired;
    change(retired);
    stored = load().scopes.front();
    EXPECT_EQ(stored.tests, (std::vector<ScopeChoice>{choice(unit), choice(e2e)})) << "retired tests drop off";

    const std::vector<TestScope> first = links();
    save(stored);
    const std::vector<TestScope> unchanged = links();
    ASSERT_EQ(unchanged.size(), 2U) << "the retired test's link goes with the save";
    EXPECT_EQ(unchanged[0], first[0]);
    EXPECT_EQ(unchanged[1], first[1]);

    stored.tests = {choice(e2e), choice(smoke)};
    stored.paths = {" web/** ", "", "shared/**"};
    save(stored);
    const std::vector<TestScope> after = links();
    ASSERT_EQ(after.size(), 2U);
    EXPECT_EQ(after[0], first[1]) << "the kept link is not rewritten";
    EXPECT_EQ(after[1].testID, smoke.id);
    EXPECT_EQ(links(true).size(), 4U) << "one removed link and the retired one stay, marked deleted";
    EXPECT_EQ(load().scopes.front().paths, (std::vector<std::string>{"web/**", "shared/**"}));
}

TEST_F(ProjectScopesTest, SavingAStoredNameWithSpacesRenamesItTrimmed)
{
    const Scope spaced = add(Scope(" ios ", ScopeKind::app));
    ScopeCard stored = load().scopes.front();
    EXPECT_EQ(stored.name, " ios ");
    save(stored);
    const std::optional<Scope> renamed = runTask(store->fetch<Scope>(spaced.id));
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->name, "ios");
}

} // namespace
} // namespace quorl
