#include "tool_call_fixture.h"

#include "record/types/input.h"
#include "record/types/item_finding.h"
#include "record/types/outcome_story.h"
#include "record/types/prototype.h"
#include "record/database/sqlite_database.h"

namespace quorl::testing {
namespace {

class PlanningToolsTest : public ToolCallFixture {
protected:
    LifecycleCaller plannerOf(std::string_view leading, ConversationAboutKind kind = ConversationAboutKind::item)
    {
        return callerOf(ConversationRole::planner, ConversationAbout{kind, fixedID(leading)});
    }

    std::size_t signOffInputs()
    {
        std::size_t count = 0;
        for (const Input &input : runTask(store->list<Input>()))
            count += input.kind == InputKind::signOff ? 1 : 0;
        return count;
    }
};

TEST_F(PlanningToolsTest, ProposeOutcomeRefusesInItsOrderAndWritesNothing)
{
    add(itemRecord("Checkout"), "1");
    Item shaped = itemRecord("Search");
    shaped.becomes = ItemShape::epic;
    add(shaped, "2");
    add(itemRecord("Shipped", Resolution::story), "3");
    add(epicRecord("Accounts"), "e1");
    const LifecycleCaller nobody = callerOf(ConversationRole::planner);
    const struct {
        LifecycleCaller caller;
        std::string arguments;
        std::string sentence;
    } cases[] = {
        {plannerOf("e1", ConversationAboutKind::epic), R"({})",
         "propose_outcome acts on the item or story this conversation is about, and it is about an epic."},
        {nobody, R"({"becomes": "Epic"})",
         "propose_outcome acts on the item or story this conversation is about, and it is about nothing."},
        {plannerOf("1"), R"({"name": ""})", "propose_outcome: becomes is missing."},
        {plannerOf("1"), R"({"becomes": "Epic", "name": ""})",
         "propose_outcome: becomes \u2018Epic\u2019 is not one of the choices."},
        {plannerOf("1"), R"({"becomes": "epic ", "name": "Shop"})",
         "propose_outcome: becomes \u2018epic \u2019 is not one of the choices."},
        {plannerOf("1"), R"({"becomes": "epic", "name": "  ", "stories": [" "]})",
         "propose_outcome: name cannot be empty."},
        {plannerOf("1"), R"({"becomes": "epic", "name": "Shop", "stories": ["Cart", " "]})",
         "propose_outcome: stories[1] must be text."},
        {plannerOf("3"), R"({"becomes": "story", "name": "Shipped", "stories": ["x"]})",
         "'Shipped' has left Planning."},
        {plannerOf("2"), R"({"becomes": "story", "name": "Search", "stories": ["x"]})",
         "The person set 'Search' to become an epic; propose within it."},
        {plannerOf("1"), R"({"becomes": "epic", "name": "Shop"})", "An epic outcome names the stories it will hold."},
        {plannerOf("1"), R"({"becomes": "story", "name": "Shop", "stories": ["Cart"]})",
         "A story outcome is the story itself; it names no stories."},
    };
    for (const auto &refused : cases)
        EXPECT_EQ(refusal("propose_outcome", refused.caller, refused.arguments), refused.sentence)
            << refused.arguments;
    EXPECT_TRUE(runTask(store->list<OutcomeStory>()).empty());
    EXPECT_EQ(signOffInputs(), 0u);
}

TEST_F(PlanningToolsTest, ProposeOutcomeNamesWhatItBecomesAndKeepsOneSignOff)
{
    add(itemRecord("Checkout"), "1");
    const std::string tail = ". It is in the item's Outcome section and on Needs you: the person signs it off, or "
                             "sends it back with a note, which you hear here. Tell them in a line what it becomes, "
                             "and stop.";
    JSONValue answer = call("propose_outcome", plannerOf("1"), R"({"becomes": "epic", "name": " Shop ",
                                                                   "stories": [" Cart", "Pay"]})");
    EXPECT_EQ(text(answer, "item"), idText(fixedID("1")));
    EXPECT_TRUE(answer["waiting"].boolean());
    EXPECT_EQ(text(answer, "note"), "Proposed: an epic, \u2018Shop\u2019, of 2 stories" + tail);

    answer = call("propose_outcome", plannerOf("1"), R"({"becomes": "epic", "name": "Shop", "stories": ["Cart"]})");
    EXPECT_EQ(text(answer, "note"), "Proposed: an epic, \u2018Shop\u2019, of 1 stories" + tail);
    answer = call("propose_outcome", plannerOf("1"), R"({"becomes": "story", "name": "Checkout flow"})");
    EXPECT_EQ(text(answer, "note"), "Proposed: a story, \u2018Checkout flow\u2019" + tail);
    EXPECT_EQ(signOffInputs(), 1u);
    EXPECT_EQ(std::count(log->begin(), log->end(), "keeper reload"), 3);
}

// The proposal is in the record once its write returns; a failed read-back
// of its stories must not turn that into an error the agent retries.
TEST_F(PlanningToolsTest, ProposeOutcomeAnswersWhatItWroteWhenTheReadBackFails)
{
    add(itemRecord("Checkout"), "1");
    auto proposing = engine->perform(
        "propose_outcome", plannerOf("1"),
        ToolArguments("propose_outcome", JSONValue::decode(R"({"becomes": "epic", "name": "Shop",
                                                               "stories": ["Cart", "Pay", "Ship"]})")));
    // Queued behind the write and ahead of the read-back.
    auto breaking = store->perform(
        [](StoreSession &session) { session.database().execute("ALTER TABLE outcome_stories RENAME TO gone"); });
    const JSONValue answer = runTask(std::move(proposing));
    runTask(std::move(breaking));
    EXPECT_TRUE(text(answer, "note").starts_with("Proposed: an epic, \u2018Shop\u2019, of 3 stories. "));
    EXPECT_TRUE(answer["waiting"].boolean());
    EXPECT_ANY_THROW(runTask(store->list<OutcomeStory>()));
    EXPECT_EQ(runTask(store->fetch<Item>(fixedID("1")))->outcomeName, "Shop");
}

TEST_F(PlanningToolsTest, DeferToItemFindsTheSourceFromTheSubject)
{
    add(itemRecord("Checkout"), "1");
    Epic grown = epicRecord("Accounts");
    grown.itemID = fixedID("1");
    add(grown, "e1");
    add(epicRecord("Billing"), "e2");
    const JSONValue deferred =
        call("defer_to_item", plannerOf("e1", ConversationAboutKind::epic), R"({"title": " Later ", "body": "b"})");
    const std::optional<Item> item = runTask(store->fetch<Item>(*uuidFromText(text(deferred, "item"))));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->title, " Later ");

    const std::size_t items = runTask(store->list<Item>()).size();
    EXPECT_EQ(refusal("defer_to_item", plannerOf("e2", ConversationAboutKind::epic), R"({"title": "x", "body": "b"})"),
              "defer_to_item records where the work came from, and this epic has no originating item.");
    EXPECT_EQ(refusal("defer_to_item", callerOf(ConversationRole::releaseAgent,
                                                 ConversationAbout{ConversationAboutKind::release, fixedID("7")}),
                      R"({"title": "x", "body": "b"})"),
              "defer_to_item defers work found in an item, story or epic, and this conversation is about none.");
    EXPECT_EQ(refusal("defer_to_item", plannerOf("1"), R"({"title": "  ", "body": "b"})"),
              "defer_to_item: title cannot be empty.");
    EXPECT_EQ(runTask(store->list<Item>()).size(), items);
}

TEST_F(PlanningToolsTest, FindingsAndPrototypesGoOnTheCallersItem)
{
    add(itemRecord("Checkout"), "1");
    add(surfaceRecord("Web"), "5f");
    const JSONValue found = call("record_finding", plannerOf("1"), R"({"text": "  Carts expire \n"})");
    EXPECT_EQ(text(found, "item"), idText(fixedID("1")));
    EXPECT_EQ(runTask(store->list<ItemFinding>()).at(0).text, "Carts expire");

    const JSONValue built = call("record_prototype", plannerOf("1"),
                                 R"({"surface": " web ", "mode": "worktree", "path": " /tmp/p ", "settled": "ok"})");
    const std::optional<Prototype> prototype =
        runTask(store->fetch<Prototype>(*uuidFromText(text(built, "prototype"))));
    ASSERT_TRUE(prototype);
    EXPECT_EQ(prototype->surfaceID, fixedID("5f"));
    EXPECT_EQ(prototype->path, " /tmp/p ");
    EXPECT_EQ(refusal("record_prototype", plannerOf("1"), R"({"surface": "Web", "mode": "scratch", "path": "p"})"),
              "record_prototype: settled is missing.");
}

} // namespace
} // namespace quorl::testing
