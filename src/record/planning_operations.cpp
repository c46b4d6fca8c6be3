#include "record/planning_operations.h"

#include "core/quorl_error.h"
#include "record/event_recording.h"
#include "record/input.h"
#include "record/one_line.h"
#include "record/outcome_story.h"
#include "record/person_queries.h"
#include "record/stage_completion_operations.h"
#include "record/store_session.h"
#include "record/work_queries.h"

#include <algorithm>

namespace quorl {

namespace {

void requireInPlanning(const Item &item)
{
    if (item.resolution)
        throw QuorlError("'" + item.title + "' has left Planning.");
}

} // namespace

Item resolveRow(StoreSession &session, const QUuid &itemID, Resolution resolution,
                const std::optional<std::string> &note, const Party &by)
{
    Item item = session.require<Item>(itemID);
    if (item.resolution)
        throw QuorlError("'" + item.title + "' is already resolved.");
    item.resolution = resolution;
    item.resolvedAt = session.now();
    Item stored = session.updateRow(item);
    std::string detail(rawValue(resolution));
    if (note)
        detail += ": " + oneLine(*note);
    recordEvent(session, EventKind::verdict, EventSubjectKind::item, itemID, by.conversationID(), detail);
    if (resolution == Resolution::story) {
        completeIfNeeded(session, Stage::story(StoryStage::draft), itemID, by);
        settleSubtasks(session, itemID);
    }
    return stored;
}

Item signOffRow(StoreSession &session, const QUuid &itemID)
{
    Item item = session.require<Item>(itemID);
    requireInPlanning(item);
    if (!item.outcome)
        throw QuorlError("'" + item.title
                         + "' has no outcome to sign off; its planner proposes one when the discussion is complete.");
    const auto questions = personQuestionsOfItem(session, itemID);
    const bool waiting = std::any_of(questions.begin(), questions.end(),
                                     [](const PersonQuestion &pair) { return !pair.question.answeredAt; });
    if (waiting)
        throw QuorlError("An answer about '" + item.title + "' is being changed; the outcome waits for it.");
    if (item.signedOffAt)
        return item;
    item.signedOffAt = session.now();
    Item stored = session.updateRow(item);
    recordEvent(session, EventKind::verdict, EventSubjectKind::item, itemID, std::nullopt, std::string("signed_off"));
    return stored;
}

Item withdrawOutcomeRow(StoreSession &session, const QUuid &itemID, const std::string &why)
{
    Item item = session.require<Item>(itemID);
    if (!item.outcome)
        return item;
    requireInPlanning(item);
    for (const OutcomeStory &story : outcomeStoriesOf(session, itemID))
        session.remove<OutcomeStory>(story.id);
    for (const Input &input : inputsAbout(session, itemID, true)) {
        if (input.kind == InputKind::signOff)
            session.remove<Input>(input.id);
    }
    item.outcome.reset();
    item.outcomeName.reset();
    item.outcomeProposedAt.reset();
    item.signedOffAt.reset();
    Item stored = session.updateRow(item);
    recordEvent(session, EventKind::verdict, EventSubjectKind::item, itemID, std::nullopt,
                "outcome withdrawn: " + oneLine(why));
    return stored;
}

} // namespace quorl
