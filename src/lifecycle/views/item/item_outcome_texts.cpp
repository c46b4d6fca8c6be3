#include "lifecycle/views/item/item_outcome_texts.h"

#include "lifecycle/models/lifecycle_clock.h"

namespace quorl {

std::string ItemOutcomeTexts::title(const ItemDetail::Outcome &outcome)
{
    return std::string(outcome.shape == ItemShape::story ? "A story" : "An epic") + " \u00b7 \u2018" + outcome.name +
           "\u2019";
}

std::string ItemOutcomeTexts::storyCount(std::size_t stories)
{
    return std::to_string(stories) + (stories == 1 ? " story" : " stories");
}

std::string ItemOutcomeTexts::footer(const ItemDetail &detail, const QTimeZone &zone)
{
    const QString day = QStringLiteral("d MMM");
    switch (detail.stage) {
    case PlanningStage::signOff:
        if (!detail.outcome)
            break;
        return "Proposed " + LifecycleClock::format(detail.outcome->proposedAt, day, zone) +
               " \u00b7 awaiting your sign-off";
    case PlanningStage::writeUp:
        return "Signed off " + (detail.signedOffAt ? LifecycleClock::format(*detail.signedOffAt, day, zone) : "") +
               " \u00b7 writing up";
    case PlanningStage::notStarted:
    case PlanningStage::discussion:
    case PlanningStage::written:
        break;
    }
    return "Signed off \u00b7 written up";
}

std::optional<std::string> ItemOutcomeTexts::becomesText(const ItemDetail &detail)
{
    if (!detail.becomes)
        return std::nullopt;
    return std::string("You set it to become ") + (*detail.becomes == ItemShape::epic ? "an epic" : "a story") +
           ". The planner proposes the outcome once the discussion is complete.";
}

std::string ItemOutcomeTexts::signOffHelp(ItemShape shape)
{
    if (shape == ItemShape::epic)
        return "Signing off has the planner write the epic to Epics, where you review its plan and start it";
    return "Signing off has the planner write the story to Stories";
}

bool ItemOutcomeTexts::offersChange(const ItemDetail &detail, const ItemDetail::Asked &asked)
{
    return asked.byPerson && detail.answersChange();
}

} // namespace quorl
