#include "plan_tools_fixture.h"

namespace quorl::testing {
namespace {

class SubmitPlanTool : public PlanToolsFixture {
protected:
    RoleConversation plannerRow(const Item &item)
    {
        RoleConversation row = conversationRecord(ConversationRole::planner);
        row.aboutKind = ConversationAboutKind::item;
        row.aboutID = item.id;
        return add(row);
    }
    bool open(const RoleConversation &row) { return !runTask(store->fetch<RoleConversation>(row.id))->closedAt; }
    static std::vector<std::string> ids(const JSONValue &list)
    {
        std::vector<std::string> result;
        for (const JSONValue &element : list.array())
            result.push_back(element.string().value_or(""));
        return result;
    }
    QUuid writtenPlan(const Item &item, const std::vector<std::string> &stories, const std::vector<std::string> &tests)
    {
        return idIn(call("write_plan", plannerOf(item), planCall(stories, tests)), "epic");
    }
    std::string failure(const LifecycleCaller &caller)
    {
        return failureOf([&] { call("submit_plan", caller, "{}"); });
    }

    static constexpr std::string_view waitingNote
        = "The item has left Planning; its epic's plan waits for the person's sign-off on Epics. If they send it "
          "back, or change its stories, you hear why here: revise it with write_plan and its epic_id, then "
          "submit_plan again. They start the build when they choose; the epic gets a coordinator of its own then, "
          "and you do not run it.";
    static constexpr std::string_view doneNote
        = "The outcome is written up and has left Planning. Your part is done. Nothing to reply.";
};

TEST_F(SubmitPlanTool, SendsAnEpicOutcomeOnceAndKeepsThePlannerWhileItWaits)
{
    const Item item = planItem("Printing", "1de0");
    const RoleConversation planner = plannerRow(item);
    EXPECT_EQ(failure(plannerOf(item)), "'Printing' becomes one epic: write it with write_plan, then send it.");
    const QUuid epicID = writtenPlan(item, {storyEntry("Dialog"), storyEntry("Preview")}, {testEntry("Dialog")});

    // Arguments are ignored: a full object behaves as an empty one.
    const JSONValue first = call("submit_plan", plannerOf(item), R"({"epic_id": "nothing", "stories": 3})");
    EXPECT_EQ(idIn(first, "plan"), item.id);
    EXPECT_TRUE(first["stories"].array().empty());
    ASSERT_EQ(first["epics"].array().size(), 1U);
    const JSONValue &epic = first["epics"].array()[0];
    EXPECT_EQ(text(epic, "title"), "Printing");
    EXPECT_EQ(idIn(epic, "id"), epicID);
    EXPECT_FALSE(epic["signed_off"].boolean());
    EXPECT_FALSE(epic["build_started"].boolean());
    EXPECT_EQ(ids(first["sent"]), std::vector<std::string>{idText(epicID)});
    EXPECT_EQ(ids(first["checks"]), std::vector<std::string>{"‘Printing’: ‘Preview’ has no tests."});
    EXPECT_EQ(text(first, "note"), waitingNote);
    EXPECT_EQ(itemOf(item.id).resolution, std::optional<Resolution>(Resolution::planned));
    EXPECT_TRUE(open(planner));

    // A second submit opens nothing new.
    const JSONValue second = call("submit_plan", plannerOf(item), "{}");
    EXPECT_TRUE(second["sent"].array().empty());
    EXPECT_EQ(openInputs(epicID).size(), 1U);
    EXPECT_EQ(text(second, "note"), waitingNote);
}

TEST_F(SubmitPlanTool, ClosesThePlannerWhenNothingOfThePlanWaits)
{
    // A story outcome: the story is handed over and the planner's part ends.
    const Item export_ = planItem("Export", "1de1", ItemShape::story);
    const RoleConversation storyPlanner = plannerRow(export_);
    const JSONValue written = call("write_story", plannerOf(export_), R"({"title": "PDF export", "focus": "the dialog",
        "body": "Pages.", "tests": []})");
    const JSONValue story = call("submit_plan", plannerOf(export_), "{}");
    ASSERT_EQ(story["stories"].array().size(), 1U);
    EXPECT_EQ(text(story["stories"].array()[0], "id"), text(written, "story"));
    EXPECT_EQ(text(story["stories"].array()[0], "title"), "PDF export");
    EXPECT_TRUE(story["epics"].array().empty());
    EXPECT_TRUE(story["sent"].array().empty());
    EXPECT_TRUE(story["checks"].isNull());
    EXPECT_EQ(text(story, "note"), doneNote);
    EXPECT_FALSE(open(storyPlanner));

    // An epic the person signed off already opens nothing, and the planner
    // stays until its build starts; a started epic is neither checked nor sent.
    const Item item = planItem("Printing", "1de0");
    const RoleConversation planner = plannerRow(item);
    const QUuid epicID = writtenPlan(item, {storyEntry("Dialog")}, {});
    Epic epic = epicOf(epicID);
    epic.signedOffAt = clock.now();
    epic = runTask(store->update(epic));
    const JSONValue signedOff = call("submit_plan", plannerOf(item), "{}");
    EXPECT_TRUE(signedOff["sent"].array().empty());
    EXPECT_TRUE(signedOff["epics"].array()[0]["signed_off"].boolean());
    EXPECT_EQ(ids(signedOff["checks"]), std::vector<std::string>{"‘Printing’: ‘Dialog’ has no tests."});
    EXPECT_EQ(text(signedOff, "note"), doneNote);
    EXPECT_TRUE(open(planner));
    epic.buildStartedAt = clock.now();
    runTask(store->update(epic));
    const JSONValue started = call("submit_plan", plannerOf(item), "{}");
    EXPECT_TRUE(started["epics"].array()[0]["build_started"].boolean());
    EXPECT_TRUE(started["checks"].isNull());
    EXPECT_FALSE(open(planner));
}

TEST_F(SubmitPlanTool, SendsAComposedEpicForSignOff)
{
    Epic composed = add(epicRecord("Composed"));
    Item chosen = itemRecord("Chosen", Resolution::story);
    chosen.epicID = composed.id;
    chosen = add(chosen);
    EXPECT_EQ(failure(plannerOf(composed)), "‘Composed’ has no plan yet: write it with write_plan, then send it.");
    const std::string story = R"({"title": "Chosen", "focus": "f", "phase": "Core", "item_id": ")"
                              + idText(chosen.id) + R"("})";
    call("write_plan", plannerOf(composed), planCall({story}, {testEntry("Chosen")}));
    const JSONValue first = call("submit_plan", plannerOf(composed), "{}");
    const JSONValue second = call("submit_plan", plannerOf(composed), "{}");
    for (const JSONValue &answer : {first, second}) {
        EXPECT_EQ(idIn(answer, "epic"), composed.id);
        EXPECT_EQ(idIn(answer, "sent"), composed.id);
        EXPECT_TRUE(answer["checks"].isNull());
        EXPECT_EQ(text(answer, "note"),
                  "The plan waits for the person's sign-off on the epic's Plan. If they send it back, you hear why "
                  "here: revise it with write_plan, then submit_plan again. They start the build when they choose; "
                  "the epic gets a coordinator of its own then, and you do not run it.");
    }
    EXPECT_EQ(openInputs(composed.id).size(), 1U);

    composed = epicOf(composed.id);
    composed.signedOffAt = clock.now();
    runTask(store->update(composed));
    const JSONValue signedOff = call("submit_plan", plannerOf(composed), "{}");
    EXPECT_TRUE(signedOff["sent"].isNull());
    EXPECT_EQ(text(signedOff, "note"), "The person has signed this plan off already. Nothing to reply.");

    Epic fromItem = epicRecord("From an item");
    fromItem.itemID = planItem("Printing", "1de0").id;
    fromItem = add(fromItem);
    EXPECT_EQ(failure(plannerOf(fromItem)),
              "submit_plan: ‘From an item’ was written from a Planning item; its planner is that item's.");
}

} // namespace
} // namespace quorl::testing
