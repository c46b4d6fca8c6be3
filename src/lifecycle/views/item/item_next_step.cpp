#include "lifecycle/views/item/item_next_step.h"

#include "lifecycle/views/item/item_detail.h"

#include <algorithm>

namespace quorl {
namespace {

std::optional<std::string> itemOutcomeText(const std::optional<ItemDetail::Outcome> &outcome)
{
    if (!outcome)
        return std::nullopt;
    if (outcome->shape == ItemShape::story)
        return "a story";
    const std::size_t stories = outcome->stories.size();
    return "an epic of " + std::to_string(stories) + (stories == 1 ? " story" : " stories");
}

ItemNextStep itemWrittenStep(const ItemDetail &detail)
{
    const auto &written = detail.written;
    const auto epic = std::find_if(written.begin(), written.end(),
                                   [](const PlanOutput &o) { return o.kind == PlanOutput::Kind::epic; });
    if (epic != written.end())
        return {ItemNextStep::OpenEpic{epic->id}, "‘" + epic->title + "’ is on Epics",
                epic->proposal ? std::nullopt : std::optional<std::string>(epic->state), std::nullopt, "", false,
                NextStepTone::green};
    const auto story = std::find_if(written.begin(), written.end(),
                                    [](const PlanOutput &o) { return o.kind == PlanOutput::Kind::story; });
    if (story != written.end()) {
        const std::string lead = "‘" + story->title + "’ is on Stories";
        if (story->startable)
            return {ItemNextStep::StartNow{story->id}, lead, "or start it later from there", std::nullopt, "", false,
                    NextStepTone::green};
        return {std::nullopt, lead, story->state, std::nullopt, "", false, NextStepTone::green};
    }
    return {std::nullopt, detail.resolution == Resolution::wontDo ? "Won't do" : "Written up", std::nullopt,
            std::nullopt, "", false, NextStepTone::green};
}

ItemNextStep itemDiscussionStep(const ItemDetail &detail)
{
    const std::size_t open = detail.openQuestions().size();
    if (open == 1)
        return {std::nullopt, "Answer the pending question", "the planner proposes the outcome once it is answered",
                ItemSection::questions, "Go to questions", false, NextStepTone::amber};
    if (open > 1)
        return {std::nullopt, "Answer the " + std::to_string(open) + " pending questions",
                "the planner proposes the outcome once they are answered", ItemSection::questions, "Go to questions",
                false, NextStepTone::amber};
    if (!detail.waitingDirection().empty())
        return {std::nullopt, "Review the prototype", "the planner proposes the outcome once its direction is right",
                ItemSection::prototype, "Go to prototype", false, NextStepTone::violet};
    const std::string rest = "it proposes the outcome once the discussion is complete";
    if (detail.working)
        return {std::nullopt, "The planner is working", rest, std::nullopt, "", true, NextStepTone::muted};
    return {std::nullopt, "Discussion", rest, std::nullopt, "", false, NextStepTone::muted};
}

} // namespace

ItemNextStep ItemNextStep::of(const ItemDetail &detail)
{
    // Where the planner should be at work, one that never got going would
    // otherwise leave the person waiting on nothing.
    const bool plannerAtWork = detail.stage == PlanningStage::discussion || detail.stage == PlanningStage::writeUp;
    if (detail.startFailure && plannerAtWork)
        return {StartAgain{detail.startFailure->conversation}, "The planner could not start", detail.startFailure->cause,
                std::nullopt, "", false, NextStepTone::amber};
    // Started again, it has not answered yet: nothing to press meanwhile.
    if (detail.plannerStarting && plannerAtWork)
        return {std::nullopt, "The planner is starting", "Quorl sent it its opening again", std::nullopt, "", true,
                NextStepTone::muted};
    switch (detail.stage) {
    case PlanningStage::notStarted:
        if (detail.scanned)
            return {Start{"Investigate"}, "Not started", "the planner reads the evidence first", std::nullopt, "", false,
                    NextStepTone::blue};
        return {Start{"Start discussion"}, "Not started",
                detail.description.empty() ? "the planner asks what you have in mind"
                                           : "sends your description to the planner",
                std::nullopt, "", false, NextStepTone::blue};
    case PlanningStage::discussion:
        return itemDiscussionStep(detail);
    case PlanningStage::signOff:
        return {std::nullopt, "Review the outcome and sign it off", itemOutcomeText(detail.outcome),
                ItemSection::outcome, "Go to outcome", false, NextStepTone::amber};
    case PlanningStage::writeUp: {
        std::optional<std::string> titles;
        for (const PlanOutput &output : detail.written)
            titles = titles ? *titles + " · " + output.title : output.title;
        return {std::nullopt, "The planner is writing it up", titles, std::nullopt, "", true, NextStepTone::blue};
    }
    case PlanningStage::written:
        break;
    }
    return itemWrittenStep(detail);
}

NextStepBar::Content ItemNextStep::content(std::function<void(ItemSection)> goToSection) const
{
    NextStepBar::Content content;
    content.lead = QString::fromStdString(lead);
    if (rest)
        content.rest = QString::fromStdString(*rest);
    content.tone = tone;
    content.working = working;
    if (goTo && goToSection)
        content.goTo = NextStepBar::GoTo{QString::fromStdString(goToTitle),
                                         [goToSection, section = *goTo] { goToSection(section); }};
    return content;
}

} // namespace quorl
