#include "lifecycle/views/epic/epic_next_step.h"

#include "lifecycle/engine/snapshot/work_snapshot.h"

namespace quorl {

EpicPlanStage planStage(const EpicEntry &entry)
{
    if (entry.buildStartedAt)
        return EpicPlanStage::buildStarted;
    if (entry.plannerWorking)
        return EpicPlanStage::planning;
    if (entry.planOutOfDateAt)
        return EpicPlanStage::outOfDate;
    if (entry.greenLightInput)
        return EpicPlanStage::awaitingSignOff;
    if (entry.signedOffAt)
        return EpicPlanStage::signedOff;
    if (entry.sentBack)
        return EpicPlanStage::sentBack;
    if (entry.planHash || entry.plannerConversationID)
        return EpicPlanStage::planning;
    return EpicPlanStage::unplanned;
}

EpicNextStep EpicNextStep::of(const EpicEntry &entry)
{
    const EpicSection planner{EpicSection::Kind::planner, std::nullopt};
    EpicNextStep step;
    switch (planStage(entry)) {
    case EpicPlanStage::unplanned:
        step.action = Action::startPlanning;
        step.tone = NextStepTone::blue;
        break;
    case EpicPlanStage::planning:
        step.rest = "Planning";
        // The title stays while a working planner hides the go-to: the host
        // shows the control only with a section to go to.
        if (!entry.plannerWorking)
            step.goTo = planner;
        step.goToTitle = "Go to planner";
        step.working = entry.plannerWorking;
        break;
    case EpicPlanStage::awaitingSignOff:
        step.lead = "Sign off the plan";
        step.goTo = EpicSection{EpicSection::Kind::plan, std::nullopt};
        step.goToTitle = "Go to plan";
        step.tone = NextStepTone::amber;
        break;
    case EpicPlanStage::sentBack:
        step.lead = "Plan sent back";
        step.goTo = planner;
        step.goToTitle = "Go to planner";
        step.tone = NextStepTone::amber;
        break;
    case EpicPlanStage::outOfDate:
        step.action = Action::updatePlan;
        step.rest = "Stories changed";
        step.tone = NextStepTone::amber;
        break;
    case EpicPlanStage::signedOff:
        step.action = Action::startBuild;
        step.rest = "Plan signed off";
        step.tone = NextStepTone::blue;
        break;
    case EpicPlanStage::buildStarted:
        step.lead = "Build started";
        step.tone = NextStepTone::green;
        break;
    }
    return step;
}

} // namespace quorl
