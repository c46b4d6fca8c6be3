#include "lifecycle/engine/tools/test_catalogue_tools.h"
#include "record/setup/test_scope.h"
#include "tool_call_fixture.h"

namespace quorl::testing {
namespace {

class TestCatalogueToolsTest : public ToolCallFixture {
protected:
    LifecycleCaller manager = callerOf(ConversationRole::projectManager);
    LifecycleCaller developer = callerOf(ConversationRole::developer,
                                         ConversationAbout{ConversationAboutKind::story, fixedID("51")}, "/w/env-2");

    std::vector<QUuid> scopesOf(const QUuid &test)
    {
        std::vector<QUuid> found;
        for (const TestScope &link : runTask(store->list<TestScope>()))
            if (link.testID == test)
                found.push_back(link.scopeID);
        return found;
    }
};

TEST_F(TestCatalogueToolsTest, TheFolderStaysInsideTheCallersCheckout)
{
    const std::string outside = " is outside your checkout (/w/env-2). Give it relative to the project root, such as "
                                "apps/ios: every gate runs the test in its own checkout.";
    const struct {
        std::optional<std::string> cwd;
        std::optional<std::string> folder;
        std::string refusal;
    } cases[] = {
        {std::nullopt, std::nullopt, ""},
        {"   ", std::nullopt, ""},
        {".", std::nullopt, ""},
        {"./", "", ""},
        {" ./apps/web \n", "apps/web", ""},
        {"apps/ios", "apps/ios", ""},
        {"../x", {}, "propose_test: cwd ../x" + outside},
        {"apps/../../env-3", {}, "propose_test: cwd apps/../../env-3" + outside},
        {"/w/env-2", std::nullopt, ""},
        {"/w/env-2/./apps//ios/", "apps/ios", ""},
        {"/w/env-2/apps/../..", {}, "propose_test: cwd /w/env-2/apps/../.." + outside},
        {"/w/env-2b", {}, "propose_test: cwd /w/env-2b" + outside},
    };
    for (const auto &folder : cases) {
        const std::string shown = folder.cwd.value_or("none");
        try {
            EXPECT_EQ(testDirectory(*engine, folder.cwd, developer), folder.folder) << shown;
            EXPECT_EQ(folder.refusal, "") << shown;
        } catch (const QuorlError &error) {
            EXPECT_EQ(error.message(), folder.refusal) << shown;
        }
    }
    const LifecycleCaller homeless = callerOf(ConversationRole::planner);
    EXPECT_EQ(testDirectory(*engine, (projectRoot / "apps").string(), homeless), "apps");
}

TEST_F(TestCatalogueToolsTest, ProposeTestRefusesADuplicateOfATestStillInUse)
{
    const ProjectTest unit = add(testRecord("Unit"), "7e51");
    add(testRecord("Lint", TestStatus::retired), "7e52");
    ProjectTest web = testRecord("E2E", TestStatus::discovered);
    web.command = "npm test";
    web.cwd = "apps/web";
    const ProjectTest e2e = add(web, "7e53");
    const std::string tail = " Add cases to it, or select it for a story with change_tests.";
    const struct {
        std::string arguments;
        std::string refusal;
    } cases[] = {
        {R"({"name": " unit\n", "kind": "unit", "command": "x", "proves": "p"})",
         "The record already has the approved test \u2018Unit\u2019 (" + idText(unit.id) + ")." + tail},
        {R"({"name": "Other", "kind": "e2e", "command": " npm test ", "proves": "p", "cwd": "./apps/web"})",
         "The record already has the discovered test \u2018E2E\u2019 (" + idText(e2e.id) + "), with the same command."
             + tail},
        {R"({"name": "One\nline", "kind": "unit", "command": "x", "proves": "p"})",
         "propose_test: name must be one line."},
        {R"({"name": "One\r\nline", "kind": "unit", "command": "x", "proves": "p"})",
         "propose_test: name must be one line."},
        {R"({"name": "N", "kind": "unit", "command": "x", "proves": "p", "at_once": 0})",
         "propose_test: at_once is how many runs may go at the same time, one or more."},
        {R"({"name": "N", "kind": "unit", "command": "x", "proves": "p", "scopes": ["Shop"]})",
         "No scope is named \u2018Shop\u2019, and the record has no scopes yet: leave scopes out (the project manager "
         "sets them with set_scope)."},
        {R"({"name": "Lint", "kind": " UNIT ", "command": "make lint", "proves": "p"})", ""},
        {R"({"name": "Web elsewhere", "kind": "e2e", "command": "npm test", "proves": "p"})", ""},
    };
    for (const auto &proposal : cases)
        EXPECT_EQ(refusal("propose_test", developer, proposal.arguments), proposal.refusal) << proposal.arguments;

    std::optional<ProjectTest> lint;
    for (const ProjectTest &test : runTask(store->list<ProjectTest>()))
        if (test.name == "Lint" && test.status == TestStatus::discovered)
            lint = test;
    ASSERT_TRUE(lint);
    EXPECT_EQ(lint->kind, "unit");
    EXPECT_EQ(lint->addedBy, "developer");
    EXPECT_EQ(runTask(store->list<ProjectTest>()).size(), 5u);
}

TEST_F(TestCatalogueToolsTest, ProposeTestAnswersTheFolderAndTheNoteForTheCaller)
{
    add(scopeRecord("Shop"), "5c");
    JSONValue proposed = call("propose_test", developer, R"({"name": "Cart", "kind": "unit", "command": "make cart",
                                                            "proves": "carts", "scopes": ["shop", "Shop"],
                                                            "cwd": "./"})");
    EXPECT_EQ(text(proposed, "status"), "discovered");
    EXPECT_EQ(proposed["scopes"].integer(), 2);
    EXPECT_EQ(text(proposed, "cwd"), "");
    EXPECT_EQ(text(proposed, "note"), "The person, or the project manager, approves it on Tests; until then no gate "
                                      "runs it, so run it yourself meanwhile.");
    EXPECT_EQ(scopesOf(*uuidFromText(text(proposed, "test"))), std::vector<QUuid>{fixedID("5c")});

    proposed = call("propose_test", manager, R"({"name": "Pay", "kind": "unit", "command": "make pay", "proves": "p"})");
    EXPECT_EQ(proposed["cwd"].kind(), JSONValue::Kind::null);
    EXPECT_EQ(text(proposed, "note"), "Approve it with approve_test once it has run green, or the person approves it on "
                                      "Tests.");
    EXPECT_EQ(runTask(store->fetch<ProjectTest>(*uuidFromText(text(proposed, "test"))))->addedBy, "project manager");
}

TEST_F(TestCatalogueToolsTest, ApproveAndRetireMoveATestFromAnyStatus)
{
    add(scopeRecord("Shop"), "5c");
    ProjectTest retired = testRecord("Unit", TestStatus::retired);
    retired.addedBy = "planner";
    add(retired, "7e51");
    runTask(store->insert(TestScope(fixedID("7e51"), fixedID("5c"))));
    EXPECT_EQ(refusal("approve_test", manager, R"({"test": "00007e51", "proves": "p"})"), "approve_test: scopes is missing.");
    const JSONValue approved = call("approve_test", manager, R"({"test": "00007E51", "scopes": [], "proves": " all "})");
    EXPECT_EQ(approved.encode(), R"({"scopes":0,"status":"approved","test":")" + idText(fixedID("7e51")) + R"("})");
    const ProjectTest test = *runTask(store->fetch<ProjectTest>(fixedID("7e51")));
    EXPECT_EQ(test.proves, " all ");
    EXPECT_EQ(test.addedBy, "planner");
    EXPECT_TRUE(scopesOf(test.id).empty());
    EXPECT_EQ(text(call("retire_test", manager, R"({"test": "00007e51"})"), "status"), "retired");

    // A scope named twice is linked once, as propose_test links it: its
    // second link was refused by the record, and so was the approval.
    const JSONValue twice
        = call("approve_test", manager, R"({"test": "00007e51", "scopes": ["shop", "Shop"], "proves": "p"})");
    EXPECT_EQ(text(twice, "status"), "approved");
    EXPECT_EQ(scopesOf(test.id), std::vector<QUuid>{fixedID("5c")});
}

} // namespace
} // namespace quorl::testing
