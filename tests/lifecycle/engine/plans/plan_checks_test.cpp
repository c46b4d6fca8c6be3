#include "lifecycle/engine/plans/plan_checks.h"
#include "lifecycle/engine/plans/plan_specs.h"
#include "record/types/story_test.h"
#include "support/failure_of.h"
#include "tool_call_fixture.h"

namespace quorl::testing {
namespace {

class PlanChecks : public ToolCallFixture {
protected:
    LifecycleCaller about(const char *kind, const QUuid &id) const
    {
        return callerOf(ConversationRole::planner,
                        ConversationAbout{*fromRawValue<ConversationAboutKind>(kind), id});
    }

    Item planItem(std::string title, std::string_view leading, std::optional<Resolution> resolution, bool signedOff,
                  std::optional<ItemShape> outcome)
    {
        Item item = itemRecord(std::move(title), resolution);
        item.signedOffAt = signedOff ? std::optional<Date>(clock.now()) : std::nullopt;
        item.outcome = outcome;
        item.outcomeName = outcome ? std::optional<std::string>("the outcome") : std::nullopt;
        item.outcomeProposedAt = outcome ? std::optional<Date>(clock.now()) : std::nullopt;
        return add(item, leading);
    }

    Item storyOf(const Epic &epic, std::string title, std::int64_t order,
                 std::optional<Resolution> resolution = Resolution::story)
    {
        Item story = itemRecord(std::move(title), resolution);
        story.epicID = epic.id;
        story.planOrder = order;
        return add(story);
    }

    void select(const Item &story, const ProjectTest &test, bool selected = true)
    {
        add(StoryTest(story.id, test.id, selected, std::nullopt));
    }
};

TEST_F(PlanChecks, HoldAPlannerToItsSignedOffOutcome)
{
    planItem("Open", "a1", std::nullopt, true, ItemShape::epic);
    planItem("Planned", "a2", Resolution::planned, true, std::nullopt);
    planItem("Dropped", "a3", Resolution::wontDo, true, ItemShape::epic);
    planItem("Taken", "a4", Resolution::story, true, ItemShape::story);
    planItem("Unsigned", "a5", std::nullopt, false, ItemShape::epic);
    planItem("Story", "a6", std::nullopt, true, ItemShape::story);
    const Epic epic = add(epicRecord("Printing"), "e1");

    struct Case {
        std::string tool;
        std::optional<LifecycleCaller> caller;
        std::optional<ItemShape> shape;
        std::string sentence;
    };
    const Case cases[] = {
        {"write_plan", callerOf(ConversationRole::planner), ItemShape::epic,
         "write_plan writes up the outcome of the item this conversation is about, and it is about nothing."},
        {"write_story", about("story", fixedID("a6")), ItemShape::story,
         "write_story writes up the outcome of the item this conversation is about, and it is about a story."},
        {"write_story", about("epic", epic.id), ItemShape::story,
         "write_story writes up the outcome of the item this conversation is about, and it is about a epic."},
        {"write_story", about("item", fixedID("b9")), ItemShape::story,
         "The record has no item " + idText(fixedID("b9")) + "."},
        {"submit_plan", about("item", fixedID("a3")), std::nullopt,
         "submit_plan: ‘Dropped’ is not being planned; it was resolved as wont_do."},
        {"submit_plan", about("item", fixedID("a4")), std::nullopt,
         "submit_plan: ‘Taken’ is not being planned; it was resolved as story."},
        {"write_plan", about("item", fixedID("a5")), ItemShape::epic,
         "write_plan: the person has not signed an outcome off. Propose it with propose_outcome once the "
         "discussion is complete, and write it up once they have signed it off."},
        {"write_story", about("item", fixedID("a1")), ItemShape::story,
         "write_story: the signed-off outcome is an epic; write it with write_plan."},
        {"write_plan", about("item", fixedID("a6")), ItemShape::epic,
         "write_plan: the signed-off outcome is a story; write it with write_story."},
        {"write_plan", about("item", fixedID("a1")), ItemShape::epic, ""},
        {"submit_plan", about("item", fixedID("a6")), std::nullopt, ""},
        {"submit_plan", about("item", fixedID("a2")), std::nullopt, ""},
        {"write_story", about("item", fixedID("a2")), ItemShape::story, ""},
    };
    for (const Case &test : cases)
        EXPECT_EQ(failureOf([&] { runTask(signedOffPlan(engine, *test.caller, test.tool, test.shape)); }),
                  test.sentence)
            << test.tool << " " << test.sentence;
    EXPECT_EQ(runTask(signedOffPlan(engine, about("item", fixedID("a1")), "write_plan", ItemShape::epic)).title,
              "Open");
}

TEST_F(PlanChecks, FindOnlyAnEpicThePersonComposed)
{
    Epic written = epicRecord("Printing");
    written.itemID = planItem("Print", "a1", std::nullopt, true, ItemShape::epic).id;
    add(written, "e1");
    const Epic composed = add(epicRecord("Chosen"), "e2");

    EXPECT_EQ(runTask(composedEpic(engine, callerOf(ConversationRole::planner), "write_plan")), std::nullopt);
    EXPECT_EQ(runTask(composedEpic(engine, about("item", fixedID("a1")), "write_plan")), std::nullopt);
    EXPECT_EQ(runTask(composedEpic(engine, about("epic", composed.id), "submit_plan"))->title, "Chosen");
    EXPECT_EQ(failureOf([&] { runTask(composedEpic(engine, about("epic", fixedID("e1")), "write_plan")); }),
              "write_plan: ‘Printing’ was written from a Planning item; its planner is that item's.");
    EXPECT_EQ(failureOf([&] { runTask(composedEpic(engine, about("epic", fixedID("e9")), "write_plan")); }),
              "The record has no epic " + idText(fixedID("e9")) + ".");
}

TEST_F(PlanChecks, HoldAComposedPlanToExactlyTheChosenStories)
{
    const Epic epic = add(epicRecord("Printing"), "e1");
    const Item a = storyOf(epic, "Export to PDF", 0);
    const Item b = storyOf(epic, "Print preview", 1);
    const Item dropped = storyOf(epic, "Fax", 2, Resolution::wontDo);
    const auto spec = [](std::string title, std::optional<QUuid> item = std::nullopt) {
        return StorySpec{std::move(title), "f", std::nullopt, "One", item, std::nullopt};
    };
    const std::string notOne = "’ is not one of ‘Printing’'s stories. The person chose them: plan exactly those, "
                               "each by its item_id; say in your reply if one is missing.";
    const std::string leavesOut = ". The person chose ‘Printing’'s stories: plan every one; say in your reply if "
                                  "one does not belong.";
    struct Case {
        std::vector<StorySpec> specs;
        std::string sentence;
    };
    const Case cases[] = {
        {{spec("A", a.id), spec("Print preview")}, ""},
        {{spec("Renamed", a.id), spec("Again", a.id), spec("Other", b.id)}, ""},
        {{spec("A", a.id), spec("C")}, "write_plan: ‘C" + notOne},
        {{spec("Export to PDF", b.id), spec("Print preview", fixedID("77"))}, "write_plan: ‘Print preview" + notOne},
        {{spec("print preview"), spec("A", a.id)}, "write_plan: ‘print preview" + notOne},
        {{spec("Fax", dropped.id)}, "write_plan: ‘Fax" + notOne},
        {{spec("A", a.id)}, "write_plan: the plan leaves out ‘Print preview’" + leavesOut},
        {{}, "write_plan: the plan leaves out ‘Export to PDF’, ‘Print preview’" + leavesOut},
    };
    for (const Case &test : cases)
        EXPECT_EQ(failureOf([&] { runTask(requireTheEpicsStories(engine, epic, test.specs)); }), test.sentence)
            << test.sentence;
}

TEST_F(PlanChecks, AdviseOnStoriesWithoutOrWithTheSameTests)
{
    const Epic empty = add(epicRecord("Nothing yet"));
    EXPECT_TRUE(runTask(planChecks(engine, empty.id)).empty());

    const Epic epic = add(epicRecord("Sign-in"));
    const ProjectTest one = add(testRecord("one"));
    const ProjectTest two = add(testRecord("two"));
    const ProjectTest three = add(testRecord("three"));
    const Item c = storyOf(epic, "C", 0);
    const Item a = storyOf(epic, "A", 1);
    const Item b = storyOf(epic, "B", 2);
    storyOf(epic, "Bare", 3);
    const Item off = storyOf(epic, "Off", 4);
    const Item solo = storyOf(epic, "Solo", 5);
    const Item pairX = storyOf(epic, "Z", 6);
    const Item pairY = storyOf(epic, "Y", 7);
    for (const Item &story : {c, a, b}) {
        select(story, one);
        select(story, two);
    }
    select(b, three, false);
    select(off, one, false);
    select(solo, three);
    select(solo, one);
    select(pairX, two);
    select(pairY, two);

    EXPECT_EQ(runTask(planChecks(engine, epic.id)),
              (std::vector<std::string>{"‘Bare’ has no tests.",
                                        "‘C’ and ‘A’ and ‘B’ run the same tests; they are "
                                        "probably one story.",
                                        "‘Off’ has no tests.",
                                        "‘Z’ and ‘Y’ run the same tests; they are probably one story."}));
}

} // namespace
} // namespace quorl::testing
