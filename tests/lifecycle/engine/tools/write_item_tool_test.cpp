#include "tool_call_fixture.h"

#include "record/queries/proof_queries.h"
#include "record/queries/work_queries.h"

namespace quorl::testing {
namespace {

class WriteItemTool : public ToolCallFixture {
protected:
    WriteItemTool()
    {
        add(scopeRecord("App"), "5c0a");
        add(scopeRecord("Server"), "5c0b");
        add(testRecord("parses"), "7e57a1");
        add(itemRecord("Export"), "1de0");
    }

    static LifecycleCaller about(const char *kind, const QUuid &id)
    {
        return callerOf(ConversationRole::planner, ConversationAbout{*fromRawValue<ConversationAboutKind>(kind), id});
    }
    Item item() { return *runTask(store->fetch<Item>(fixedID("1de0"))); }
    std::size_t scopes()
    {
        return runTask(store->perform(
                           [](StoreSession &session) { return scopesOfItem(session, fixedID("1de0")); }))
            .size();
    }
    static std::vector<std::string> texts(const JSONValue &list)
    {
        std::vector<std::string> texts;
        for (const JSONValue &element : list.array())
            texts.push_back(element.string().value_or(""));
        return texts;
    }

    const std::string parses = idText(fixedID("7e57a1"));
};

TEST_F(WriteItemTool, ReadsEveryArgumentBeforeItWritesAnything)
{
    const LifecycleCaller planner = about("item", fixedID("1de0"));
    struct Case {
        std::string arguments;
        std::string sentence;
    };
    const Case cases[] = {
        {R"({})", "write_item: fields is missing."},
        {R"({"fields": {}})", "write_item needs at least one field to write."},
        {R"({"fields": {"title": "Export", "priority": "normal"}})", "write_item needs at least one field to write."},
        {R"({"fields": {"title": "New", "scopes": ["Nowhere"]}})", "No scope is named ‘Nowhere’. Scopes: ‘App’, ‘Server’."},
        {R"({"fields": {"scopes": ["App"], "priority": "urgent"}})",
         "write_item: fields.priority ‘urgent’ is not one of the choices."},
        {R"({"fields": {"title": "New", "tests": [{"test_id": ")" + parses + R"("}]}})",
         "write_item: fields.tests[0].selected is missing."},
        {R"({"fields": {"focus": "f", "subtasks": [{"what": "w", "judge": "j"}]}})",
         "write_item: fields.subtasks[0].prototype is missing."},
    };
    for (const Case &test : cases) {
        EXPECT_EQ(refusal("write_item", planner, test.arguments), test.sentence) << test.arguments;
        EXPECT_EQ(item().title, "Export");
        EXPECT_EQ(scopes(), 0U);
    }
    EXPECT_EQ(refusal("write_item", callerOf(ConversationRole::planner), R"({"fields": {"title": "x"}})"),
              "write_item acts on the item or story this conversation is about, and it is about nothing.");
}

TEST_F(WriteItemTool, WritesTheGivenPartsInStepsAndSaysWhichRan)
{
    const LifecycleCaller planner = about("item", fixedID("1de0"));
    const JSONValue all = call("write_item", planner, R"({"fields": {
        "title": " Export to PDF ", "priority": "high", "focus": "the dialog",
        "scopes": ["App", "server"],
        "tests": [{"test_id": ")" + parses + R"(", "selected": true, "reason": "it parses"}],
        "subtasks": [{"what": "the dialog", "judge": "its layout", "prototype": false},
                     {"what": "the file", "judge": "its pages", "prototype": false}]}})");
    EXPECT_EQ(texts(all["written"]),
              (std::vector<std::string>{"the item's fields", "the scopes it touches", "its tests", "its subtasks"}));
    EXPECT_EQ(text(all, "item"), idText(fixedID("1de0")));
    EXPECT_TRUE(all["stage"].isNull());
    EXPECT_EQ(all["subtasks"].array().size(), 2U);
    const Item written = item();
    EXPECT_EQ(written.title, " Export to PDF ");
    EXPECT_EQ(written.priority, ItemPriority::high);
    EXPECT_EQ(written.focus, std::optional<std::string>("the dialog"));
    EXPECT_EQ(scopes(), 2U);

    const JSONValue cleared = call("write_item", planner, R"({"fields": {"scopes": [], "title": " Export to PDF "}})");
    EXPECT_EQ(texts(cleared["written"]), (std::vector<std::string>{"the scopes it touches"}));
    EXPECT_EQ(scopes(), 0U);
    EXPECT_EQ(cleared["subtasks"].array().size(), 2U);

    // A story is written through a conversation about it, with its stage.
    const Item story = add(itemRecord("Print", Resolution::story), "5707");
    const JSONValue staged = call("write_item", about("story", story.id), R"({"fields": {"focus": "margins"}})");
    EXPECT_EQ(text(staged, "stage"), "draft");
    EXPECT_TRUE(staged["subtasks"].array().empty());
}

TEST_F(WriteItemTool, LinksAScopeNamedTwiceOnce)
{
    // "App" and "app" find the one scope, whose second link the record
    // refused on every call, each told to call again to finish.
    const JSONValue result = call("write_item", about("item", fixedID("1de0")),
                                  R"({"fields": {"scopes": ["App", "app", "Server", "App"]}})");
    EXPECT_EQ(texts(result["written"]), std::vector<std::string>{"the scopes it touches"});
    EXPECT_EQ(scopes(), 2U);
}

TEST_F(WriteItemTool, ReportsTheStepsWrittenBeforeOneFailed)
{
    const LifecycleCaller planner = about("item", fixedID("1de0"));
    // The record refuses to change the item's test link, so the third step
    // fails after the first two went through.
    add(StoryTest(fixedID("1de0"), fixedID("7e57a1"), true, std::nullopt));
    runTask(store->perform([](StoreSession &session) {
        session.database().run("CREATE TRIGGER refuse_update BEFORE UPDATE ON story_tests BEGIN "
                               "SELECT RAISE(ABORT, 'story tests are read-only here'); END",
                               {});
    }));
    const std::string sentence = refusal("write_item", planner, R"({"fields": {"title": "Renamed", "scopes": ["App"],
        "tests": [{"test_id": ")" + parses + R"(", "selected": false}]}})");
    EXPECT_EQ(sentence.rfind("write_item stopped writing its tests: ", 0), 0U) << sentence;
    EXPECT_NE(sentence.find(" Already written: the item's fields, the scopes it touches; call write_item again to "
                            "finish."),
              std::string::npos)
        << sentence;
    EXPECT_EQ(item().title, "Renamed");
    EXPECT_EQ(scopes(), 1U);
}

} // namespace
} // namespace quorl::testing
