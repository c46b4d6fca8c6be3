#include "conversations/lifecycle/conversation_lifecycle.h"

#include "conversations/conversation_header_state.h"
#include "conversations/conversation_time.h"
#include "conversations/lifecycle/lifecycle_rows.h"
#include "conversations/lifecycle/lifecycle_time.h"
#include "core/conversations/conversation.h"
#include "core/quorl_error.h"
#include "record/operations/stretch_operations.h"
#include "record/project_store.h"
#include "record/queries/history_queries.h"
#include "record/queries/progress_queries.h"
#include "record/queries/proof_queries.h"
#include "record/queries/stretch_totals.h"
#include "record/queries/work_queries.h"
#include "record/setup/environment.h"
#include "record/setup/surface.h"
#include "record/types/epic.h"
#include "record/types/item.h"
#include "record/types/role_conversation.h"
#include "record/types/show.h"
#include "record/types/stretch.h"
#include "record/vocabulary/position_number.h"

#include <QDir>

#include <algorithm>

namespace quorl {

namespace {

constexpr const char *missingShow = "The show behind this conversation's input is missing from the record.";

std::string counted(std::size_t count, const char *singular, const char *plural)
{
    return std::to_string(count) + " " + (count == 1 ? singular : plural);
}

std::string sourceRow(const Item &item)
{
    std::string text(rawValue(item.sourceKind));
    if (item.sourceCount >= 2)
        text += " · " + std::to_string(item.sourceCount) + " seen";
    return text;
}

ConversationLifecycle::Epic epicFacts(StoreSession &session, const quorl::Epic &epic, Date now,
                                      const QTimeZone &zone)
{
    const std::size_t phases = phasesOfEpic(session, epic.id).size();
    const std::vector<Item> items = storiesOfEpic(session, epic.id);
    const auto stories = static_cast<std::size_t>(
        std::count_if(items.begin(), items.end(), [](const Item &item) { return item.isStory(); }));
    std::string greenLight = "not yet";
    if (epic.buildStartedAt) {
        greenLight = LifecycleTime::day(*epic.buildStartedAt, now, zone);
        const std::vector<Event> events = eventsFor(session, epic.id);
        const auto last = std::find_if(events.rbegin(), events.rend(),
                                       [](const Event &event) { return event.kind == EventKind::rePlan; });
        if (last != events.rend())
            greenLight += " · re-plan " + LifecycleTime::day(last->at, now, zone);
    }
    const std::string plan
        = epic.title + " · " + counted(phases, "phase", "phases") + " · " + counted(stories, "story", "stories");
    return {epic.title, plan, greenLight};
}

std::optional<std::string> livesText(ConversationRole role, const std::optional<ConversationLifecycle::Epic> &epic)
{
    if (role == ConversationRole::planner)
        return "until its outcome is written up: the story written, or its epic's build started";
    if (role == ConversationRole::coordinator && epic)
        return "until the gate of " + epic->title + " is green and its report card is written";
    return std::nullopt;
}

} // namespace

LifecycleReading LifecycleReading::system()
{
    LifecycleReading reading;
    reading.home = QDir::homePath().toStdString();
    return reading;
}

QCoro::Task<ConversationLifecycle> ConversationLifecycle::load(std::shared_ptr<ProjectStore> store,
                                                               std::optional<std::filesystem::path> project,
                                                               Conversation record, QUuid conversationID, Date now,
                                                               LifecycleReading reading)
{
    // Every task is named before it is awaited: g++ 12 destroys the
    // temporaries of a co_await expression twice.
    ConversationLifecycle facts;
    auto questions = store->perform(
        [conversationID](StoreSession &session) { return askedQuestions(session, conversationID); });
    facts.questions = co_await questions;
    const std::optional<ConversationSubject> subject = ConversationSubject::of(record);
    auto roleRow = store->fetch<RoleConversation>(conversationID);
    const std::optional<RoleConversation> roleConversation = co_await roleRow;

    std::optional<QUuid> environmentID;
    if (subject && subject->kind != ConversationSubject::Kind::epic) {
        auto itemRow = store->fetch<Item>(subject->id);
        const std::optional<Item> item = co_await itemRow;
        if (!item)
            throw QuorlError("This conversation's story or item is not in the record.");
        environmentID = item->environmentID;
        auto progressRead
            = store->perform([id = item->id](StoreSession &session) { return storyProgress(session, id); });
        StoryProgress progress = co_await progressRead;
        auto reviewRead = store->perform([inputs = progress.openInputs, subjectItem = *item](StoreSession &session) {
            return reviewOf(session, inputs, subjectItem);
        });
        facts.review = co_await reviewRead;
        if (subject->kind == ConversationSubject::Kind::item) {
            facts.item.push_back({"source", sourceRow(*item)});
        } else {
            auto storyRead = storyFacts(store, std::move(progress), project, now, reading);
            facts.story = co_await storyRead;
        }
    } else if (subject) {
        auto epicRow = store->fetch<quorl::Epic>(subject->id);
        const std::optional<quorl::Epic> epic = co_await epicRow;
        if (!epic)
            throw QuorlError("This conversation's epic is not in the record.");
        environmentID = epic->environmentID;
        auto epicRead = store->perform([subjectEpic = *epic, now, zone = reading.zone](StoreSession &session) {
            return epicFacts(session, subjectEpic, now, zone);
        });
        facts.epic = co_await epicRead;
    }

    const ConversationRole role = record.role;
    facts.conversation.push_back({"role", roleWord(role)});
    facts.conversation.push_back(
        {"started",
         ConversationTime::when(roleConversation ? roleConversation->openedAt : record.created, now, reading.zone)});
    const std::optional<ConversationLifecycle::Epic> coordinated
        = subject && subject->kind == ConversationSubject::Kind::epic ? facts.epic : std::nullopt;
    if (roleConversation && roleConversation->closedAt)
        facts.conversation.push_back({"finished", ConversationTime::when(*roleConversation->closedAt, now, reading.zone)});
    else if (const auto lives = livesText(role, coordinated))
        facts.conversation.push_back({"lives", *lives});

    if (role == ConversationRole::planner || role == ConversationRole::coordinator) {
        auto waits = store->perform([subject](StoreSession &session) { return greenLightWaits(session, subject); });
        facts.greenLights = co_await waits;
    }

    auto stretchRead
        = store->perform([conversationID](StoreSession &session) { return stretchesFor(session, conversationID); });
    const std::vector<Stretch> stretches = co_await stretchRead;
    double working = 0;
    bool anyWorking = false;
    for (const Stretch &stretch : stretches) {
        if (stretch.kind != StretchKind::working)
            continue;
        anyWorking = true;
        working += stretch.seconds(std::nullopt, now);
    }
    if (anyWorking)
        facts.conversation.push_back({"agent time", ConversationTime::span(working)});
    const StretchTotals totals(stretches, std::nullopt, now);
    if (!totals.tokens.isZero())
        facts.conversation.push_back({"tokens", tokensRow(totals.tokens)});

    if (environmentID) {
        auto environmentRow = store->fetch<Environment>(*environmentID);
        if (const std::optional<Environment> environment = co_await environmentRow)
            facts.environment = rows(*environment, reading.home);
    }
    co_return facts;
}

std::optional<ConversationLifecycle::Review>
ConversationLifecycle::reviewOf(StoreSession &session, const std::vector<Input> &inputs, const Item &item)
{
    const auto found = std::find_if(inputs.begin(), inputs.end(), [](const Input &input) {
        return input.isOpen() && (input.kind == InputKind::look || input.kind == InputKind::direction);
    });
    if (found == inputs.end())
        return std::nullopt;
    const Input &input = *found;
    const std::optional<Show> show = session.fetch<Show>(input.aboutID);
    if (!show)
        throw QuorlError(missingShow);
    const std::optional<Surface> surface = session.fetch<Surface>(input.surfaceID.value_or(show->surfaceID));
    if (!surface)
        throw QuorlError(missingShow);
    const std::vector<Subtask> subtasks = subtasksOfStory(session, item.id);
    const auto subtask = show->subtaskID ? std::find_if(subtasks.begin(), subtasks.end(),
                                                        [&](const Subtask &each) { return each.id == *show->subtaskID; })
                                         : subtasks.end();
    const bool hasSubtask = subtask != subtasks.end();

    std::string title;
    if (input.kind == InputKind::look) {
        title = hasSubtask ? "Subtask " + std::to_string(positionNumber(subtask->position)) + " of "
                + std::to_string(subtasks.size()) + " is on " + surface->name + " · " + subtask->what
                           : "The story is on " + surface->name + " · " + item.title;
    } else {
        std::vector<Show> prototypes = showsOfStory(session, item.id);
        std::erase_if(prototypes, [&](const Show &each) { return each.subtaskID != show->subtaskID; });
        const auto place = std::find_if(prototypes.begin(), prototypes.end(),
                                        [&](const Show &each) { return each.id == show->id; });
        const std::size_t number = place == prototypes.end() ? 1 : std::size_t(place - prototypes.begin()) + 1;
        std::string detail = item.title;
        if (hasSubtask)
            detail = subtask->what;
        else if (const std::vector<std::string> lines = detailLines(show->whatToCheck); !lines.empty())
            detail = lines.front();
        title = "Prototype " + std::to_string(number) + " · " + surface->name + " · " + detail;
    }
    return Review{input.id, input.kind, title, ShowPlace::of(*show, *surface, session)};
}

} // namespace quorl
