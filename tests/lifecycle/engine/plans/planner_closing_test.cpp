#include "tool_call_fixture.h"

namespace quorl::testing {
namespace {

class PlannerClosing : public ToolCallFixture {
protected:
    RoleConversation conversation(ConversationRole role, const QUuid &about, bool closed = false)
    {
        RoleConversation row = conversationRecord(role);
        row.aboutKind = ConversationAboutKind::item;
        row.aboutID = about;
        row.closedAt = closed ? std::optional<Date>(clock.now()) : std::nullopt;
        return add(row);
    }
    Epic epicOf(const QUuid &plan, std::string title)
    {
        Epic epic = epicRecord(std::move(title));
        epic.itemID = plan;
        return add(epic);
    }
    void buildStarted(Epic epic)
    {
        epic.signedOffAt = clock.now();
        epic.buildStartedAt = clock.now();
        runTask(store->update(epic));
    }
    bool open(const RoleConversation &row) { return !runTask(store->fetch<RoleConversation>(row.id))->closedAt; }
};

TEST_F(PlannerClosing, ClosesThePlannersOnlyOnceEveryEpicOfThePlanIsBuilding)
{
    const Item plan = add(itemRecord("Printing", Resolution::planned));
    const RoleConversation first = conversation(ConversationRole::planner, plan.id);
    const RoleConversation second = conversation(ConversationRole::planner, plan.id);
    const RoleConversation done = conversation(ConversationRole::planner, plan.id, true);
    const RoleConversation developer = conversation(ConversationRole::developer, plan.id);
    const Epic one = epicOf(plan.id, "Printing: dialog");
    const Epic two = epicOf(plan.id, "Printing: preview");

    buildStarted(one);
    runTask(engine->closePlannerIfDone(plan.id));
    EXPECT_TRUE(open(first));
    EXPECT_TRUE(open(second));

    buildStarted(two);
    runTask(engine->closePlannerIfDone(plan.id));
    EXPECT_FALSE(open(first));
    EXPECT_FALSE(open(second));
    EXPECT_EQ(runTask(store->fetch<RoleConversation>(done.id))->closedAt, done.closedAt);
    EXPECT_TRUE(open(developer));
}

TEST_F(PlannerClosing, LeavesAPlannerWhoseItemIsNotPlanned)
{
    // A plan with no epics counts as done, but only once it is planned.
    for (const std::optional<Resolution> resolution :
         {std::optional<Resolution>(), std::optional<Resolution>(Resolution::story),
          std::optional<Resolution>(Resolution::wontDo)}) {
        const Item item = add(itemRecord("Idea", resolution));
        const RoleConversation planner = conversation(ConversationRole::planner, item.id);
        runTask(engine->closePlannerIfDone(item.id));
        EXPECT_TRUE(open(planner));
    }
    const Item planned = add(itemRecord("Planned", Resolution::planned));
    const RoleConversation planner = conversation(ConversationRole::planner, planned.id);
    runTask(engine->closePlannerIfDone(planned.id));
    EXPECT_FALSE(open(planner));
}

} // namespace
} // namespace quorl::testing
