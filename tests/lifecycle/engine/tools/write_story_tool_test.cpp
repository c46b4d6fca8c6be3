#include "record/queries/history_queries.h"
#include "record/queries/proof_queries.h"
#include "record/queries/work_queries.h"
#include "record/types/event.h"
#include "support/failure_of.h"
#include "tool_call_fixture.h"

#include <algorithm>
#include <limits>

namespace quorl::testing {
namespace {

class WriteStoryTool : public ToolCallFixture {
protected:
    WriteStoryTool()
    {
        add(scopeRecord("App"), "5c0a");
        add(testRecord("parses"), "7e57a1");
    }

    Item planItem(std::string title, std::string_view leading, ItemPriority priority, ItemShape outcome)
    {
        Item item = itemRecord(std::move(title));
        item.priority = priority;
        item.signedOffAt = clock.now();
        item.outcome = outcome;
        item.outcomeName = "the outcome";
        item.outcomeProposedAt = clock.now();
        return add(item, leading);
    }
    // A story on Stories with the given place and owner.
    Item story(std::string title, std::optional<QUuid> planItemID, ItemPriority priority = ItemPriority::normal,
               std::int64_t rank = 0)
    {
        Item made = itemRecord(std::move(title), Resolution::story);
        made.planItemID = planItemID;
        made.priority = priority;
        made.rank = rank;
        return add(made);
    }
    static LifecycleCaller plannerOf(const Item &item)
    {
        return callerOf(ConversationRole::planner, ConversationAbout{ConversationAboutKind::item, item.id});
    }
    std::string failure(const Item &of, const std::string &arguments)
    {
        return failureOf([&] { call("write_story", plannerOf(of), arguments); });
    }
    std::vector<Item> storiesOf(const Item &item)
    {
        return runTask(store->perform([id = item.id](StoreSession &session) { return storiesOfPlan(session, id); }));
    }
    Item fetched(const QUuid &id) { return *runTask(store->fetch<Item>(id)); }
    std::size_t scopesOf(const QUuid &id)
    {
        return runTask(store->perform([id](StoreSession &session) { return scopesOfItem(session, id); })).size();
    }
    std::size_t testsOf(const QUuid &id)
    {
        return runTask(store->perform([id](StoreSession &session) { return storyTestsOfStory(session, id); })).size();
    }
    std::size_t subtasksOf(const QUuid &id)
    {
        return runTask(store->perform([id](StoreSession &session) { return subtasksOfStory(session, id); })).size();
    }
    std::vector<std::string> verdicts(const QUuid &id)
    {
        std::vector<std::string> details;
        const std::vector<Event> events
            = runTask(store->perform([id](StoreSession &session) { return eventsFor(session, id); }));
        for (const Event &event : events)
            if (event.kind == EventKind::verdict)
                details.push_back(event.detail.value_or(""));
        return details;
    }
    static QUuid idOf(const JSONValue &result)
    {
        return QUuid::fromString(QString::fromStdString(text(result, "story")));
    }

    Item plan = planItem("Export", "1de0", ItemPriority::normal, ItemShape::story);
    const std::string parses = idText(fixedID("7e57a1"));
    const std::string written = R"("title": "PDF export", "focus": "the dialog", "body": "Pages as PDF.")";
    const std::string oneTest = R"("tests": [{"test_id": ")" + parses + R"(", "selected": true}])";
};

TEST_F(WriteStoryTool, RefusesInOrderBeforeItWritesAnything)
{
    const Item epicOutcome = planItem("Printing", "1de1", ItemPriority::normal, ItemShape::epic);
    const Item other = planItem("Import", "1de2", ItemPriority::normal, ItemShape::story);
    struct Case {
        std::string arguments;
        std::string sentence;
    };
    // Scopes, tests, subtasks and priority are read before the story's own
    // texts, each fault stopping the call at the first one met.
    const Case arguments[] = {
        {R"({"scopes": ["Nowhere"], "priority": "urgent"})", "No scope is named ‘Nowhere’. Scopes: ‘App’."},
        {R"({"scopes": ["App"], "priority": "urgent"})", "write_story: tests is missing."},
        {R"({"tests": [{"test_id": ")" + parses + R"("}], "subtasks": 3})",
         "write_story: tests[0].selected is missing."},
        {R"({"tests": [], "subtasks": [{"what": "w", "judge": "j"}], "priority": "urgent"})",
         "write_story: subtasks[0].prototype is missing."},
        {R"({"tests": [], "priority": "urgent"})", "write_story: priority ‘urgent’ is not one of the choices."},
        {R"({"tests": [], "body": "b", "focus": "f"})", "write_story: title is missing."},
        {R"({"tests": [], "title": "t", "body": " ", "focus": "f"})", "write_story: body cannot be empty."},
        {R"({"tests": [], "title": "t", "body": "b"})", "write_story: focus is missing."},
    };
    for (const Case &test : arguments) {
        EXPECT_EQ(failure(plan, test.arguments), test.sentence) << test.arguments;
        EXPECT_TRUE(storiesOf(plan).empty()) << test.arguments;
    }
    EXPECT_EQ(failure(epicOutcome, "{" + written + ", " + oneTest + "}"),
              "write_story: the signed-off outcome is an epic; write it with write_plan.");

    // The stories a revision may not reach, checked in order: whose plan,
    // then the epic, then the developer.
    const Epic epic = add(epicRecord("Printing"), "e1");
    const QUuid developer = add(conversationRecord(ConversationRole::developer), "dede").id;
    const Item foreign = story("Their story", other.id);
    const Item planless = story("No plan's story", std::nullopt);
    Item inEpic = itemRecord("Filed away", Resolution::story);
    inEpic.planItemID = plan.id;
    inEpic.epicID = epic.id;
    inEpic.developerConversationID = developer;
    inEpic = add(inEpic, "ab1e");
    Item pickedUp = itemRecord("Under way", Resolution::story);
    pickedUp.planItemID = plan.id;
    pickedUp.developerConversationID = developer;
    pickedUp = add(pickedUp, "ab2e");
    const Case revisions[] = {
        {idText(foreign.id), "write_story: ‘Their story’ was not written by this plan."},
        {idText(planless.id), "write_story: ‘No plan's story’ was not written by this plan."},
        {idText(inEpic.id).substr(0, 8),
         "write_story: ‘Filed away’ is in an epic now; its coordinator changes it."},
        {idText(pickedUp.id), "write_story: ‘Under way’ is picked up; its developer has it now."},
    };
    for (const Case &test : revisions) {
        // The checks come before the story's texts are read.
        EXPECT_EQ(failure(plan, R"({"tests": [], "story_id": ")" + test.arguments + R"("})"), test.sentence);
        EXPECT_EQ(fetched(foreign.id).title, "Their story");
    }
    EXPECT_EQ(failure(plan, R"({"tests": [], "story_id": 5})"), "write_story: story_id must be text.");
    // The plan item itself is no story, so the lookup does not reach it.
    const std::string planRefusal = failure(plan, R"({"tests": [], "story_id": ")" + idText(plan.id) + R"("})");
    EXPECT_EQ(planRefusal.rfind("write_story: story_id " + idText(plan.id)
                                    + " is not a story in the record. It is the item ‘Export’ (" + idText(plan.id)
                                    + "). Stories: ",
                                0),
              0U)
        << planRefusal;
    // A story in an epic still counts as the one story, and so does one
    // picked up; the oldest is named. A null story_id is no story_id.
    EXPECT_EQ(failure(plan, "{" + written + ", " + oneTest + R"(, "story_id": null})"),
              "write_story: the outcome is one story, and ‘Filed away’ is it. Pass its story_id ("
                  + idText(inEpic.id) + ") to revise it.");
    EXPECT_EQ(storiesOf(plan).size(), 2U);
}

TEST_F(WriteStoryTool, TwoCallsAtOnceWriteTheOutcomesOneStory)
{
    // An agent's parallel calls: each looks for the plan's story before
    // either has written one.
    std::vector<std::string> sentences
        = refusalsAtOnce("write_story", plannerOf(plan), "{" + written + ", " + oneTest + "}");
    const std::vector<Item> stories = storiesOf(plan);
    ASSERT_EQ(stories.size(), 1U);
    std::sort(sentences.begin(), sentences.end());
    EXPECT_EQ(sentences,
              (std::vector<std::string>{"", "write_story stopped writing the story: the outcome is one story, and "
                                            "‘PDF export’ is it. Pass its story_id ("
                                                + idText(stories[0].id) + ") to revise it. Nothing was written."}));
    EXPECT_EQ(testsOf(stories[0].id), 1U);
    EXPECT_EQ(call("submit_plan", plannerOf(plan), "{}")["stories"].array().size(), 1U);
}

TEST_F(WriteStoryTool, LinksAScopeNamedTwiceOnce)
{
    const JSONValue result
        = call("write_story", plannerOf(plan), "{" + written + ", " + oneTest + R"(, "scopes": ["App", "app"]})");
    EXPECT_EQ(scopesOf(idOf(result)), 1U);
}

TEST_F(WriteStoryTool, PlacesANewStoryLastAmongTheUnallocatedOfItsPriority)
{
    story("Normal 0", std::nullopt, ItemPriority::normal, 0);
    story("Normal 7", std::nullopt, ItemPriority::normal, 7);
    story("Normal 3", std::nullopt, ItemPriority::normal, 3);
    story("High 20", std::nullopt, ItemPriority::high, 20);
    Item filed = itemRecord("Filed 50", Resolution::story);
    filed.epicID = add(epicRecord("Printing"), "e1").id;
    filed.rank = 50;
    add(filed);
    Item unresolved = itemRecord("Idea 90");
    unresolved.rank = 90;
    add(unresolved);

    struct Case {
        const char *leading;
        ItemPriority itemPriority;
        std::string priority;
        ItemPriority stored;
        std::int64_t rank;
    };
    // Stories in epics, items not yet stories and other priorities do not
    // count; a story written here counts for the next.
    const Case cases[] = {
        {"2a", ItemPriority::unsorted, "", ItemPriority::normal, 8},
        {"2b", ItemPriority::high, "", ItemPriority::high, 21},
        {"2c", ItemPriority::normal, R"(, "priority": "low")", ItemPriority::low, 0},
        {"2d", ItemPriority::normal, R"(, "priority": "unsorted")", ItemPriority::unsorted, 0},
        {"2e", ItemPriority::low, "", ItemPriority::low, 1},
        {"2f", ItemPriority::unsorted, R"(, "priority": null)", ItemPriority::normal, 9},
    };
    for (const Case &test : cases) {
        const Item item = planItem(std::string("Plan ") + test.leading, test.leading, test.itemPriority,
                                   ItemShape::story);
        const JSONValue result
            = call("write_story", plannerOf(item), "{" + written + ", " + oneTest + test.priority + "}");
        const Item stored = fetched(idOf(result));
        EXPECT_EQ(stored.priority, test.stored) << test.leading;
        EXPECT_EQ(stored.rank, test.rank) << test.leading;
    }
}

// A rank another program left at the largest integer has no number after
// it; one more wrapped round to the smallest and put the new story first.
TEST_F(WriteStoryTool, ANewStoryAfterTheLargestRankSharesItAndDoesNotWrapRound)
{
    story("Far", std::nullopt, ItemPriority::normal, std::numeric_limits<std::int64_t>::max());
    const JSONValue result = call("write_story", plannerOf(plan), "{" + written + ", " + oneTest + "}");
    EXPECT_EQ(fetched(idOf(result)).rank, std::numeric_limits<std::int64_t>::max());
}

TEST_F(WriteStoryTool, WritesTheStoryOntoStoriesAndRevisesItInPlace)
{
    const JSONValue first = call("write_story", plannerOf(plan), R"({"title": " PDF export ", "focus": "the dialog",
        "body": "Pages as PDF.", "scopes": ["App"], )" + oneTest + R"(,
        "subtasks": [{"what": "the dialog", "judge": "its layout", "prototype": false}]})");
    const QUuid id = idOf(first);
    EXPECT_EQ(text(first, "story"), idText(id));
    EXPECT_EQ(text(first, "title"), " PDF export ");
    EXPECT_EQ(text(first, "stage"), "subtasks");
    EXPECT_EQ(text(first, "note"), "On Stories, unallocated, with this item as where it came from. Send it with "
                                   "submit_plan.");
    Item stored = fetched(id);
    EXPECT_TRUE(stored.isStory());
    EXPECT_TRUE(stored.resolvedAt.has_value());
    EXPECT_EQ(stored.planItemID, std::optional<QUuid>(plan.id));
    EXPECT_FALSE(stored.epicID.has_value());
    EXPECT_EQ(stored.focus, std::optional<std::string>("the dialog"));
    EXPECT_EQ(stored.body, "Pages as PDF.");
    EXPECT_EQ(verdicts(id), std::vector<std::string>{"story: from ‘Export’"});
    EXPECT_EQ(scopesOf(id), 1U);
    EXPECT_EQ(testsOf(id), 1U);
    EXPECT_EQ(subtasksOf(id), 1U);
    EXPECT_FALSE(fetched(plan.id).resolution.has_value());

    // A revision by id prefix: new texts and priority, the rank and the
    // resolution kept, scopes left alone, tests and subtasks as given.
    stored.rank = 4;
    stored = runTask(store->update(stored));
    const JSONValue revised = call("write_story", plannerOf(plan), R"({"title": "Export as PDF", "focus": "pages",
        "body": "All pages.", "priority": "high", "tests": [], "story_id": ")" + idText(id).substr(0, 6) + R"("})");
    EXPECT_EQ(idOf(revised), id);
    EXPECT_EQ(text(revised, "title"), "Export as PDF");
    const Item after = fetched(id);
    EXPECT_EQ(after.title, "Export as PDF");
    EXPECT_EQ(after.focus, std::optional<std::string>("pages"));
    EXPECT_EQ(after.body, "All pages.");
    EXPECT_EQ(after.priority, ItemPriority::high);
    EXPECT_EQ(after.rank, 4);
    EXPECT_EQ(after.resolvedAt, stored.resolvedAt);
    EXPECT_EQ(verdicts(id).size(), 1U);
    EXPECT_EQ(scopesOf(id), 1U);
    EXPECT_EQ(testsOf(id), 0U);
    EXPECT_EQ(subtasksOf(id), 0U);

    call("write_story", plannerOf(plan), R"({"title": "Export as PDF", "focus": "pages", "body": "All pages.",
        "scopes": [], "tests": [], "story_id": ")" + idText(id) + R"("})");
    EXPECT_EQ(scopesOf(id), 0U);
    EXPECT_EQ(failure(plan, "{" + written + ", " + oneTest + "}"),
              "write_story: the outcome is one story, and ‘Export as PDF’ is it. Pass its story_id (" + idText(id) +
                  ") to revise it.");
}

TEST_F(WriteStoryTool, FinishesANewStoryWhoseLaterStepFailed)
{
    // The record refuses the story's test link, so the new story stays in
    // the record unresolved after its first two steps.
    runTask(store->perform([](StoreSession &session) {
        session.database().run("CREATE TRIGGER refuse_tests BEFORE INSERT ON story_tests BEGIN "
                               "SELECT RAISE(ABORT, 'story tests are read-only here'); END",
                               {});
    }));
    const std::string sentence = failure(plan, "{" + written + R"(, "scopes": ["App"], )" + oneTest + "}");
    EXPECT_EQ(sentence.rfind("write_story stopped writing its tests: ", 0), 0U) << sentence;
    EXPECT_NE(sentence.find(" Already written: the story, the scopes it touches; call write_story again to finish."),
              std::string::npos)
        << sentence;
    const std::vector<Item> left = storiesOf(plan);
    ASSERT_EQ(left.size(), 1U);
    EXPECT_FALSE(left[0].resolution.has_value());
    runTask(store->perform(
        [](StoreSession &session) { session.database().run("DROP TRIGGER refuse_tests", {}); }));

    // The call without story_id names the half-written story, and the call
    // with it finishes the story: its tests, subtasks and place on Stories.
    EXPECT_EQ(failure(plan, "{" + written + ", " + oneTest + "}"),
              "write_story: the outcome is one story, and ‘PDF export’ is it. Pass its story_id (" +
                  idText(left[0].id) + ") to revise it.");
    const JSONValue finished = call("write_story", plannerOf(plan), "{" + written + ", " + oneTest
                                                                     + R"(, "story_id": ")" + idText(left[0].id)
                                                                     + R"("})");
    EXPECT_EQ(idOf(finished), left[0].id);
    const Item story = fetched(left[0].id);
    EXPECT_TRUE(story.isStory());
    EXPECT_EQ(testsOf(story.id), 1U);
    EXPECT_EQ(scopesOf(story.id), 1U);
    EXPECT_EQ(verdicts(story.id), std::vector<std::string>{"story: from ‘Export’"});
    EXPECT_EQ(storiesOf(plan).size(), 1U);

    // An unresolved item of another plan, or of none, is still out of reach.
    Item stray = itemRecord("Stray");
    stray = add(stray, "5a5a");
    const std::string strayRefusal = failure(plan, R"({"tests": [], "story_id": ")" + idText(stray.id) + R"("})");
    EXPECT_EQ(strayRefusal.rfind("write_story: story_id " + idText(stray.id)
                                     + " is not a story in the record. It is the item ‘Stray’ (" + idText(stray.id)
                                     + "). Stories: ",
                                 0),
              0U)
        << strayRefusal;
}

} // namespace
} // namespace quorl::testing
