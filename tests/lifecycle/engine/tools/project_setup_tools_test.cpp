#include "tool_call_fixture.h"

#include "record/queries/proof_queries.h"
#include "record/setup/scope_path.h"
#include "record/setup/scope_surface.h"

namespace quorl::testing {
namespace {

class ProjectSetupToolsTest : public ToolCallFixture {
protected:
    LifecycleCaller manager = callerOf(ConversationRole::projectManager);

    std::vector<std::string> patterns(const QUuid &scope)
    {
        std::vector<std::string> found;
        for (const ScopePath &path : runTask(store->perform(
                 [scope](StoreSession &session) { return pathsOfScope(session, scope); })))
            found.push_back(path.pattern);
        return found;
    }

    std::vector<QUuid> surfacesOf(const QUuid &scope)
    {
        std::vector<QUuid> found;
        for (const ScopeSurface &link : runTask(store->list<ScopeSurface>()))
            if (link.scopeID == scope)
                found.push_back(link.surfaceID);
        return found;
    }
};

TEST_F(ProjectSetupToolsTest, SetScopeReplacesItsPathsAndSurfacesWholly)
{
    add(surfaceRecord("Web"), "5f");
    add(surfaceRecord("Phone"), "5e");
    JSONValue set = call("set_scope", manager, R"({"surfaces": ["web", "Phone"], "name": "Shop", "kind": "feature",
                                                   "paths": ["apps/shop/**", " lib/cart "]})");
    const QUuid scope = *uuidFromText(text(set, "scope"));
    EXPECT_EQ(set.encode(), R"({"kind":"feature","paths":2,"scope":")" + idText(scope) + R"(","surfaces":2})");

    set = call("set_scope", manager, R"({"surfaces": ["Phone"], "name": "Shop", "paths": [" lib/cart "]})");
    EXPECT_EQ(text(set, "scope"), idText(scope));
    EXPECT_EQ(text(set, "kind"), "feature");
    EXPECT_EQ(patterns(scope), std::vector<std::string>{" lib/cart "});
    EXPECT_EQ(surfacesOf(scope), std::vector<QUuid>{fixedID("5e")});

    set = call("set_scope", manager, R"({"surfaces": [], "name": "Shop", "paths": []})");
    EXPECT_EQ(set["paths"].integer(), 0);
    EXPECT_TRUE(surfacesOf(scope).empty());

    EXPECT_EQ(refusal("set_scope", manager, R"({"surfaces": ["Tablet"]})"),
              "No surface is named \u2018Tablet\u2019. Surfaces: \u2018Web\u2019, \u2018Phone\u2019.");
}

TEST_F(ProjectSetupToolsTest, SetScopeLinksASurfaceNamedTwiceOnce)
{
    // "Web" and "web" find the one surface, whose second link the record
    // refused, and with it the scope, on every call.
    add(surfaceRecord("Web"), "5f");
    add(surfaceRecord("Phone"), "5e");
    const JSONValue set
        = call("set_scope", manager, R"({"surfaces": ["Web", "web", "Phone", " Web"], "name": "Shop", "paths": []})");
    const QUuid scope = *uuidFromText(text(set, "scope"));
    EXPECT_EQ(set["surfaces"].integer(), 2);
    EXPECT_EQ(surfacesOf(scope), (std::vector<QUuid>{fixedID("5f"), fixedID("5e")}));
}

TEST_F(ProjectSetupToolsTest, SetSurfaceRefusesANewSurfaceThatLacksWhatItNeeds)
{
    const std::string middle = " as well: kind is phone, simulator, browser, design or debug; target is the device id "
                               "for a phone or simulator (xcrun simctl list, or the phone's UDID) or the URL for a "
                               "browser or design surface (the dev server's, such as http://localhost:3000). ";
    EXPECT_EQ(refusal("set_surface", manager, R"({"fields": {"name": " Tab "}})"),
              "set_surface: \u2018 Tab \u2019 is a new surface, so fields needs its kind and target" + middle
                  + R"(For example {"fields": {"name": " Tab ", "kind": "browser", "target": "http://localhost:3000"}}.)");
    add(surfaceRecord("Web"), "5f");
    add(surfaceRecord("WEB"), "5e");
    EXPECT_EQ(refusal("set_surface", manager, R"({"fields": {"name": "web", "kind": "phone", "target": " "}})"),
              "set_surface: \u2018web\u2019 is a new surface, so fields needs its target" + middle
                  + R"(For example {"fields": {"name": "web", "kind": "phone", "target": "<device id>"}}.)"
                  + " To change a surface already set, name it exactly: \u2018Web\u2019, \u2018WEB\u2019.");
    EXPECT_TRUE(refusal("set_surface", manager, R"({"fields": {"name": "web", "target": "x"}})")
                    .starts_with("set_surface: \u2018web\u2019 is a new surface, so fields needs its kind as well"));
    EXPECT_EQ(refusal("set_surface", manager, R"({"fields": {"name": "Web", "slots": 0}})"),
              "set_surface: fields.slots must be a whole number above zero.");
    EXPECT_EQ(refusal("set_surface", manager, R"({"fields": "Web"})"), "set_surface: fields must be an object.");
    EXPECT_EQ(runTask(store->list<Surface>()).size(), 2u);
}

TEST_F(ProjectSetupToolsTest, SetSurfaceChangesTheOneCaselessMatchFieldByFieldAndKeepsItsName)
{
    Surface web = surfaceRecord("Web");
    web.installCommand = "npm i";
    web.stopCommand = "pkill dev";
    add(web, "5f");
    JSONValue set = call("set_surface", manager,
                         R"({"fields": {"name": " web ", "target": "", "install_command": " ", "slots": 2}})");
    EXPECT_FALSE(set["created"].boolean());
    const Surface changed = *runTask(store->fetch<Surface>(fixedID("5f")));
    EXPECT_EQ(changed.name, "Web");
    EXPECT_EQ(changed.target, "");
    EXPECT_EQ(changed.installCommand, std::nullopt);
    EXPECT_EQ(changed.stopCommand, "pkill dev");
    EXPECT_EQ(changed.slots, 2);

    set = call("set_surface", manager, R"({"fields": {"name": "Sim", "kind": "simulator", "target": " ABC ",
                                                      "stop_command": "  "}})");
    EXPECT_TRUE(set["created"].boolean());
    const Surface made = *runTask(store->fetch<Surface>(*uuidFromText(text(set, "surface"))));
    EXPECT_EQ(made.target, " ABC ");
    EXPECT_EQ(made.slots, 1);
    EXPECT_FALSE(made.remote);
    EXPECT_EQ(made.stopCommand, std::nullopt);
}

TEST_F(ProjectSetupToolsTest, FindingTakesItsReasonFromTheTextAndFindingDoneClosesIt)
{
    JSONValue found = call("finding", manager, R"({"what": "  Dead code in the sync module\n\nIt has not run since the rewrite  ",
                                                  "kind": "cleanup", "where": "src/sync"})");
    EXPECT_EQ(text(found, "status"), "open");
    const Finding first = *runTask(store->fetch<Finding>(*uuidFromText(text(found, "finding"))));
    EXPECT_EQ(first.what, "Dead code in the sync module");
    EXPECT_EQ(first.why, "It has not run since the rewrite");

    found = call("finding", manager, R"({"what": "Slow query", "kind": "optimisation", "where": "db"})");
    const QUuid second = *uuidFromText(text(found, "finding"));
    EXPECT_EQ(runTask(store->fetch<Finding>(second))->why, "Found by the project manager\u2019s checks.");

    const std::size_t findings = runTask(store->list<Finding>()).size();
    EXPECT_EQ(refusal("finding", manager, R"({"what": "x", "kind": "setup", "where": "y"})"),
              "A setup finding names its part, and only a setup finding does.");
    EXPECT_EQ(runTask(store->list<Finding>()).size(), findings);

    const std::string prefix = idText(second).substr(0, 8);
    EXPECT_EQ(text(call("finding_done", manager, R"({"id": ")" + prefix + R"("})"), "status"), "done");
    EXPECT_EQ(refusal("finding_done", manager, R"({"id": ")" + prefix + R"("})"), "This finding is already done.");
}

} // namespace
} // namespace quorl::testing
