#include "record/operations/planning_operations.h"

#include "core/quorl_error.h"
#include "record/types/check.h"
#include "record/operations/event_recording.h"
#include "record/types/input.h"
#include "record/operations/input_operations.h"
#include "record/vocabulary/one_line.h"
#include "record/types/outcome_story.h"
#include "record/queries/person_queries.h"
#include "record/queries/proof_queries.h"
#include "record/operations/stage_completion_operations.h"
#include "record/store_session.h"
#include "record/vocabulary/text_trimming.h"
#include "record/queries/work_queries.h"

#include <algorithm>
#include <cstddef>

namespace quorl {

namespace {

void requireInPlanning(const Item &item)
{
    if (item.resolution)
        throw QuorlError("'" + item.title + "' has left Planning.");
}

Item requireItemInPlanning(StoreSession &session, const QUuid &itemID)
{
    Item item = session.require<Item>(itemID);
    requireInPlanning(item);
    return item;
}

std::size_t unansweredPersonQuestions(StoreSession &session, const QUuid &itemID)
{
    const auto questions = personQuestionsOfItem(session, itemID);
    return static_cast<std::size_t>(std::count_if(questions.begin(), questions.end(), [](const PersonQuestion &pair) {
        return !pair.question.answeredAt;
    }));
}

std::optional<Input> firstOpenSignOff(StoreSession &session, const QUuid &itemID)
{
    for (Input &input : inputsAbout(session, itemID, true)) {
        if (input.kind == InputKind::signOff)
            return std::move(input);
    }
    return std::nullopt;
}

std::string shapeWords(ItemShape shape)
{
    return shape == ItemShape::epic ? "an epic" : "a story";
}

void checkProposal(StoreSession &session, const Item &item, ItemShape shape, const std::vector<std::string> &stories)
{
    if (item.signedOffAt)
        throw QuorlError("'" + item.title + "'s outcome is signed off already; write it up.");
    if (item.becomes && *item.becomes != shape)
        throw QuorlError("The person set '" + item.title + "' to become " + shapeWords(*item.becomes)
                         + "; propose within it.");
    if (shape == ItemShape::epic && stories.empty())
        throw QuorlError("An epic outcome names the stories it will hold.");
    if (shape == ItemShape::story && !stories.empty())
        throw QuorlError("A story outcome is the story itself; it names no stories.");
    const std::size_t open = unansweredPersonQuestions(session, item.id);
    if (open == 1)
        throw QuorlError("A question to the person is still open; the outcome waits for the answers.");
    if (open > 1)
        throw QuorlError(std::to_string(open)
                         + " questions to the person are still open; the outcome waits for the answers.");
    const auto shows = showsOfStory(session, item.id);
    for (const Show &show : shows) {
        if (!inputsAbout(session, show.id, true).empty())
            throw QuorlError("A prototype's direction waits on the person; the outcome waits for it.");
    }
    if (item.prototype == PrototypeWish::required
        && (shows.empty() || prototypesOfItem(session, item.id, false).empty()))
        throw QuorlError("The person requires a prototype: show one and have its direction approved before "
                         "proposing the outcome.");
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
    if (unansweredPersonQuestions(session, itemID) > 0)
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

Item resolve(StoreSession &session, const QUuid &itemID, Resolution resolution, const std::optional<std::string> &note,
             const Party &by)
{
    return session.transaction([&] { return resolveRow(session, itemID, resolution, note, by); });
}

Item editDescription(StoreSession &session, const QUuid &itemID, const std::string &body)
{
    return session.transaction([&] {
        Item item = session.require<Item>(itemID);
        if (item.resolution)
            throw QuorlError("'" + item.title + "' has left Planning; its description is no longer edited here.");
        if (item.body == body)
            return item;
        item.body = body;
        return session.updateRow(item);
    });
}

Item setPlanning(StoreSession &session, const QUuid &itemID, const std::optional<ItemShape> &becomes,
                 PrototypeWish prototype)
{
    return session.transaction([&] {
        Item item = requireItemInPlanning(session, itemID);
        if (item.becomes == becomes && item.prototype == prototype)
            return item;
        if (item.outcome)
            throw QuorlError("'" + item.title + "'s outcome is proposed; Becomes and Prototype are fixed now.");
        item.becomes = becomes;
        item.prototype = prototype;
        return session.updateRow(item);
    });
}

Item changePlanning(StoreSession &session, const QUuid &itemID, const std::optional<std::optional<ItemShape>> &becomes,
                    const std::optional<PrototypeWish> &prototype)
{
    return session.transaction([&] {
        const Item stored = session.require<Item>(itemID);
        return setPlanning(session, itemID, becomes.value_or(stored.becomes), prototype.value_or(stored.prototype));
    });
}

ItemFinding recordFinding(StoreSession &session, const QUuid &itemID, const std::string &text,
                          const std::optional<QUuid> &by)
{
    return session.transaction([&] {
        requireItemInPlanning(session, itemID);
        return session.insertRow(ItemFinding(itemID, by, trimmedOfWhitespaceAndLineBreaks(text)));
    });
}

Item proposeOutcome(StoreSession &session, const QUuid &itemID, ItemShape shape, const std::string &name,
                    const std::vector<std::string> &stories, const QUuid &by)
{
    return session.transaction([&] {
        Item item = requireItemInPlanning(session, itemID);
        std::vector<std::string> titles;
        titles.reserve(stories.size());
        for (const std::string &story : stories)
            titles.push_back(trimmedOfWhitespaceAndLineBreaks(story));
        checkProposal(session, item, shape, titles);
        for (const OutcomeStory &earlier : outcomeStoriesOf(session, itemID))
            session.remove<OutcomeStory>(earlier.id);
        for (std::size_t position = 0; position < titles.size(); ++position)
            session.insertRow(OutcomeStory(itemID, static_cast<std::int64_t>(position), titles[position]));
        item.outcome = shape;
        item.outcomeName = trimmedOfWhitespaceAndLineBreaks(name);
        item.outcomeProposedAt = session.now();
        Item stored = session.updateRow(item);
        if (!firstOpenSignOff(session, itemID))
            openInputRow(session, Input(InputKind::signOff, itemID, std::nullopt, std::nullopt, session.now(),
                                        Party::conversation(by), std::nullopt, std::nullopt, std::nullopt,
                                        std::nullopt, std::nullopt, std::nullopt));
        return stored;
    });
}

Item signOff(StoreSession &session, const QUuid &itemID)
{
    return session.transaction([&] {
        if (const auto input = firstOpenSignOff(session, itemID))
            answerInputRow(session, input->id, InputVerdict::signedOff, std::nullopt);
        return signOffRow(session, itemID);
    });
}

Item sendBackOutcome(StoreSession &session, const QUuid &itemID, const std::string &note)
{
    return session.transaction([&] {
        Check::notBlank(note, "A note on what to change");
        if (const auto input = firstOpenSignOff(session, itemID))
            answerInputRow(session, input->id, InputVerdict::sentBack, note);
        return withdrawOutcomeRow(session, itemID, "sent back: " + oneLine(note));
    });
}

} // namespace quorl
