#include "lifecycle/engine/snapshot/work_snapshot.h"
#include "lifecycle/views/epic/epic_next_step.h"
#include "record/types/party.h"

#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// The eight facts the stage reads, each set by name.
struct PlanFacts {
    bool building = false, working = false, outOfDate = false, greenLight = false, signedOff = false,
         sentBack = false, planHash = false, planner = false;
};

EpicEntry entryWith(const PlanFacts &facts)
{
    const Date at{std::chrono::milliseconds(1'700'000'000'000)};
    EpicEntry entry;
    if (facts.building)
        entry.buildStartedAt = at;
    entry.plannerWorking = facts.working;
    if (facts.outOfDate)
        entry.planOutOfDateAt = at;
    if (facts.greenLight)
        entry.greenLightInput = Input(InputKind::greenLight, entry.id, std::nullopt, std::nullopt, at,
                                      Party::quorl(), std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                      std::nullopt, std::nullopt);
    if (facts.signedOff)
        entry.signedOffAt = at;
    entry.sentBack = facts.sentBack;
    // An empty hash is a written plan all the same.
    if (facts.planHash)
        entry.planHash = "";
    if (facts.planner)
        entry.plannerConversationID = QUuid::createUuid();
    return entry;
}

TEST(EpicPlanStageTest, TheFirstFactThatHoldsDecides)
{
    struct Case {
        const char *name;
        PlanFacts facts;
        EpicPlanStage stage;
    };
    const std::vector<Case> cases{
        {"nothing set", {}, EpicPlanStage::unplanned},
        {"a build hides everything",
         {.building = true, .working = true, .outOfDate = true, .greenLight = true, .signedOff = true},
         EpicPlanStage::buildStarted},
        {"a working planner hides a sign-off request", {.working = true, .greenLight = true}, EpicPlanStage::planning},
        {"a working planner hides changed stories", {.working = true, .outOfDate = true}, EpicPlanStage::planning},
        {"a working planner hides a sign-off", {.working = true, .signedOff = true}, EpicPlanStage::planning},
        {"changed stories beat a green light", {.outOfDate = true, .greenLight = true}, EpicPlanStage::outOfDate},
        {"changed stories beat a sign-off", {.outOfDate = true, .signedOff = true}, EpicPlanStage::outOfDate},
        {"a green light beats a sign-off", {.greenLight = true, .signedOff = true}, EpicPlanStage::awaitingSignOff},
        {"a green light beats a send-back", {.greenLight = true, .sentBack = true, .planHash = true},
         EpicPlanStage::awaitingSignOff},
        {"signed off", {.signedOff = true, .planHash = true}, EpicPlanStage::signedOff},
        {"a send-back beats a written plan", {.sentBack = true, .planHash = true}, EpicPlanStage::sentBack},
        {"a written plan, empty hash", {.planHash = true}, EpicPlanStage::planning},
        {"only a planner conversation", {.planner = true}, EpicPlanStage::planning},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(planStage(entryWith(c.facts)), c.stage);
    }
}

TEST(EpicNextStepTest, EachStageGivesItsRow)
{
    using Action = EpicNextStep::Action;
    const EpicSection planner{EpicSection::Kind::planner, std::nullopt};
    const EpicSection plan{EpicSection::Kind::plan, std::nullopt};
    struct Case {
        const char *name;
        PlanFacts facts;
        EpicNextStep step;
    };
    const std::vector<Case> cases{
        {"unplanned", {}, {Action::startPlanning, "", std::nullopt, std::nullopt, "", false, NextStepTone::blue}},
        {"planner stopped", {.planner = true},
         {std::nullopt, "", "Planning", planner, "Go to planner", false, NextStepTone::muted}},
        {"planner at work", {.working = true, .outOfDate = true, .greenLight = true},
         {std::nullopt, "", "Planning", std::nullopt, "Go to planner", true, NextStepTone::muted}},
        {"awaiting sign-off", {.greenLight = true, .signedOff = true},
         {std::nullopt, "Sign off the plan", std::nullopt, plan, "Go to plan", false, NextStepTone::amber}},
        {"sent back", {.sentBack = true, .planHash = true},
         {std::nullopt, "Plan sent back", std::nullopt, planner, "Go to planner", false, NextStepTone::amber}},
        {"stories changed", {.outOfDate = true, .signedOff = true},
         {Action::updatePlan, "", "Stories changed", std::nullopt, "", false, NextStepTone::amber}},
        {"signed off", {.signedOff = true},
         {Action::startBuild, "", "Plan signed off", std::nullopt, "", false, NextStepTone::blue}},
        {"build started", {.building = true, .working = true, .greenLight = true},
         {std::nullopt, "Build started", std::nullopt, std::nullopt, "", false, NextStepTone::green}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EpicNextStep::of(entryWith(c.facts)), c.step);
    }
}

TEST(EpicNextStepTest, FieldsOutsideThePlanChangeNothing)
{
    EpicEntry plain = entryWith({.greenLight = true});
    EpicEntry other = plain;
    other.title = "Another title";
    other.tonight = true;
    other.stories = {QUuid::createUuid()};
    other.pickedUpAt = Date{};
    other.column = EpicColumn::queued;
    EXPECT_EQ(EpicNextStep::of(plain), EpicNextStep::of(other));
}

} // namespace
} // namespace quorl
