#include "lifecycle/engine/proposal/proposal_document.h"

#include "core/quorl_error.h"
#include "lifecycle/engine/proposal/line_diff.h"
#include "lifecycle/engine/snapshot/work_snapshot.h"
#include "record/setup/scope_surface.h"
#include "record/setup/test_scope.h"
#include "record/types/event.h"
#include "record/types/item_scope.h"
#include "record/types/story_test.h"
#include "record_builders.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

using ReadsCheck = ProposalDocument::Check;

// One story with a subtask on a surface that belongs to the scopes "Cart"
// and "Pay"; a test covers "Pay" only.
class UntestedSubtasksTest : public RecordFixture {
protected:
    Item story = add(itemRecord("Checkout"), "51");
    Surface surface = add(surfaceRecord("Web"), "5f");
    Scope cart = add(scopeRecord("Cart"), "5c");
    Scope pay = add(scopeRecord("Pay"), "5a");
    ProjectTest payTest = add(testRecord("pay flow"), "7e");

    void SetUp() override
    {
        add(ScopeSurface(cart.id, surface.id));
        add(ScopeSurface(pay.id, surface.id));
        add(TestScope(payTest.id, pay.id));
    }

    void addSubtask(std::string what, std::optional<QUuid> surfaceID, std::int64_t position = 1)
    {
        Subtask subtask = subtaskRecord(story.id, position, std::move(what));
        subtask.surfaceID = surfaceID;
        add(std::move(subtask));
    }

    std::vector<ReadsCheck> checks(std::vector<TestEntry> tests = {})
    {
        StoryEntry entry;
        entry.id = story.id;
        entry.tests = std::move(tests);
        return runTask(ProposalDocument::untestedSubtasks({entry}, store));
    }
};

TEST_F(UntestedSubtasksTest, NamesTheSurfacesScopesNoTestCovers)
{
    addSubtask("Basket total", surface.id);
    addSubtask("Loose note", std::nullopt, 2);
    add(StoryTest(story.id, payTest.id, false, std::string("Cart is checked by hand.")));
    add(StoryTest(story.id, add(testRecord("cart flow")).id, false, std::string("")));
    EXPECT_EQ(checks(), (std::vector<ReadsCheck>{{false, "‘Basket total’ has no automated test of Cart · Pay.",
                                              std::string("Planner: Cart is checked by hand.")}}));
    // One covered scope is enough, though Cart stays uncovered.
    EXPECT_EQ(checks({{payTest.id, "pay flow", std::nullopt}}), std::vector<ReadsCheck>{});
}

TEST_F(UntestedSubtasksTest, NarrowsTheSurfacesScopesToTheStorys)
{
    addSubtask("Basket total", surface.id);
    add(ItemScope(story.id, cart.id));
    EXPECT_EQ(checks({{payTest.id, "pay flow", std::nullopt}}),
              (std::vector<ReadsCheck>{{false, "‘Basket total’ has no automated test of Cart.", std::nullopt}}));

    // A story whose scopes all lie outside the surface's gives no check.
    Scope other = add(scopeRecord("Other"));
    Item second = add(itemRecord("Elsewhere"));
    add(ItemScope(second.id, other.id));
    Subtask subtask = subtaskRecord(second.id, 1, "Banner");
    subtask.surfaceID = surface.id;
    add(std::move(subtask));
    StoryEntry entry;
    entry.id = second.id;
    EXPECT_EQ(runTask(ProposalDocument::untestedSubtasks({entry}, store)), std::vector<ReadsCheck>{});
}

TEST_F(UntestedSubtasksTest, SkipsSubtasksOnASurfaceOfNoScopeAndGivesNothingForNoStories)
{
    Surface bare = add(surfaceRecord("Bare"));
    addSubtask("Unscoped", bare.id);
    EXPECT_EQ(checks(), std::vector<ReadsCheck>{});
    EXPECT_EQ(runTask(ProposalDocument::untestedSubtasks({}, store)), std::vector<ReadsCheck>{});
}

class ProposalReplansTest : public RecordFixture {
protected:
    Epic epic = add(epicRecord("Empty"), "e1");
    const std::string current = "# Plan: Empty\n";

    Event event(EventKind kind, std::optional<std::string> detail, std::optional<std::string> previousPlan)
    {
        return Event(Date{}, kind, EventSubjectKind::epic, epic.id, std::nullopt, std::nullopt, std::move(detail),
                     std::move(previousPlan));
    }
};

TEST_F(ProposalReplansTest, DiffsEachPlanToTheNextStoredOneAndTheLastToTheCurrentPlan)
{
    const std::vector<Event> events = {
        event(EventKind::rePlan, std::string("Split the cart"), std::string("one\ntwo")),
        event(EventKind::greenLight, std::nullopt, std::nullopt),
        event(EventKind::rePlan, std::nullopt, std::nullopt),
        event(EventKind::rePlan, std::string("Dropped phase 2"), std::string("three")),
    };
    const auto replans = runTask(ProposalDocument::replansOf(events, epic.id, store));
    ASSERT_EQ(replans.size(), 3u);
    // The second re-plan kept no previous plan, so the first runs to the current plan.
    EXPECT_EQ(replans[0].summary, "Split the cart");
    EXPECT_EQ(replans[0].diff, LineDiff::lines("one\ntwo", current));
    EXPECT_EQ(replans[1].summary, "Re-plan");
    EXPECT_TRUE(replans[1].diff.empty());
    EXPECT_EQ(replans[2].diff, LineDiff::lines("three", current));
}

TEST_F(ProposalReplansTest, AnEarlierReplanRunsToThePlanTheNextOneKept)
{
    const std::vector<Event> events = {
        event(EventKind::rePlan, std::nullopt, std::string("one")),
        event(EventKind::rePlan, std::nullopt, std::string("two")),
    };
    const auto replans = runTask(ProposalDocument::replansOf(events, epic.id, store));
    ASSERT_EQ(replans.size(), 2u);
    EXPECT_EQ(replans[0].diff, LineDiff::lines("one", "two"));
    EXPECT_EQ(replans[1].diff, LineDiff::lines("two", current));
}

TEST_F(ProposalReplansTest, WithoutReplansReadsNoPlan)
{
    // An epic the record lacks would fail the plan text, so nothing was read.
    const std::vector<Event> events = {event(EventKind::greenLight, std::nullopt, std::nullopt)};
    EXPECT_TRUE(runTask(ProposalDocument::replansOf(events, fixedID("e9"), store)).empty());
    EXPECT_THROW(runTask(ProposalDocument::replansOf({event(EventKind::rePlan, std::nullopt, std::nullopt)},
                                                   fixedID("e9"), store)),
                 QuorlError);
}

} // namespace
} // namespace quorl::testing
