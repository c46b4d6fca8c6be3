#include "lifecycle/views/item/item_detail.h"

#include "conversations/conversation_time.h"
#include "core/quorl_error.h"
#include "lifecycle/models/lifecycle_clock.h"
#include "record/operations/stage_completion_operations.h"
#include "record/project_store.h"
#include "record/queries/person_queries.h"
#include "record/queries/progress_queries.h"
#include "record/queries/story_progress.h"
#include "record/queries/work_queries.h"
#include "record/setup/surface.h"
#include "record/store_session.h"
#include "record/types/epic.h"
#include "record/types/input.h"
#include "record/types/item.h"
#include "record/types/item_finding.h"
#include "record/types/option.h"
#include "record/types/outcome_story.h"
#include "record/types/prototype.h"
#include "record/types/question.h"
#include "record/types/role_conversation.h"
#include "record/types/show.h"

#include <QString>

#include <algorithm>
#include <set>

namespace quorl {
namespace {

std::optional<std::string> itemSeenText(const Item &item, Date now, const QTimeZone &zone)
{
    if (!item.firstSeenAt || !item.lastSeenAt)
        return std::nullopt;
    std::string text = "Seen " + LifecycleClock::format(*item.firstSeenAt, QStringLiteral("d MMM"), zone) + " → ";
    if (sameCalendarDay(*item.lastSeenAt, now, zone))
        return text + "today " + LifecycleClock::format(*item.lastSeenAt, QStringLiteral("HH:mm"), zone);
    return text + LifecycleClock::format(*item.lastSeenAt, QStringLiteral("d MMM HH:mm"), zone);
}

std::string firstFilledLine(const std::string &text)
{
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        if (end > start)
            return text.substr(start, end - start);
        start = end + 1;
    }
    return {};
}

ItemDetail::Asked itemAsked(StoreSession &session, const PersonQuestion &pair)
{
    const Question &question = pair.question;
    ItemDetail::Asked asked{question.id,
                            pair.input ? std::optional<QUuid>(pair.input->id) : std::nullopt,
                            question.text,
                            question.context,
                            question.stance,
                            {},
                            question.answer,
                            question.previousAnswer,
                            pair.input && pair.input->holdsUp.has_value(),
                            question.answeredBy && *question.answeredBy == Party::person()};
    for (const Option &option : optionsOf(session, question.id))
        asked.options.push_back({option.id, option.title, option.detail,
                                 option.recommended ? std::optional<std::string>("its lean") : std::nullopt});
    return asked;
}

// One per surface, from each surface's latest show, in the order of those
// shows; a surface that is gone shows nothing, and its older shows neither.
std::vector<ItemDetail::Prototype> itemShown(StoreSession &session, const StoryProgress &progress,
                                             std::set<QUuid> &surfaces)
{
    std::vector<ItemDetail::Prototype> shown;
    for (auto it = progress.shows.rbegin(); it != progress.shows.rend(); ++it) {
        const Show &show = *it;
        if (!surfaces.insert(show.surfaceID).second)
            continue;
        const std::optional<Surface> surface = session.fetch<Surface>(show.surfaceID);
        if (!surface)
            continue;
        std::string what = firstFilledLine(show.whatToCheck);
        if (what.empty())
            what = surface->name;
        std::optional<QUuid> direction;
        for (const Input &input : progress.openInputs)
            if (input.kind == InputKind::direction && input.aboutID == show.id) {
                direction = input.id;
                break;
            }
        shown.push_back({show.id, std::move(what), surface->name, ShowPlace::of(show, *surface, session), direction,
                         show.verdict == ShowVerdict::directionRight, false});
    }
    std::reverse(shown.begin(), shown.end());
    return shown;
}

std::string lastPathComponent(const std::string &path)
{
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    const std::size_t slash = trimmed.rfind('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

std::string storyOutputState(StoreSession &session, const Item &story)
{
    if (story.resolution == Resolution::wontDo)
        return "won't do";
    const std::optional<Stage> stage = currentStage(session, StageSubject::story(story.id));
    if (!stage)
        return "done";
    return QString::fromStdString(stage->title()).toLower().toStdString();
}

} // namespace

std::vector<PlanOutput> PlanOutputs::read(StoreSession &session, const QUuid &id)
{
    std::vector<PlanOutput> outputs;
    for (const Item &story : storiesOfPlan(session, id)) {
        const bool startable = story.resolution == Resolution::story && !story.developerConversationID && !story.epicID;
        outputs.push_back({story.id, PlanOutput::Kind::story, story.title, storyOutputState(session, story), startable,
                           false});
    }
    for (const Epic &epic : epicsOfPlan(session, id)) {
        const bool proposal = !epic.buildStartedAt;
        outputs.push_back({epic.id, PlanOutput::Kind::epic, epic.title, proposal ? "proposal" : "build started", false,
                           proposal});
    }
    return outputs;
}

QCoro::Task<std::vector<PlanOutput>> PlanOutputs::load(QUuid id, std::shared_ptr<ProjectStore> store)
{
    auto reading = store->perform([id](StoreSession &session) { return read(session, id); });
    co_return co_await std::move(reading);
}

ItemDetail ItemDetail::read(StoreSession &session, const QUuid &id, Date now, const QTimeZone &zone)
{
    const std::optional<Item> found = session.fetch<Item>(id);
    if (!found)
        throw QuorlError("This item is no longer in the record.");
    const Item &item = *found;
    const StoryProgress progress = storyProgress(session, id);
    const std::optional<std::string> deferred = item.sourceKind == ItemSourceKind::story
                                                    ? PlanningSnapshot::deferredFrom(session, id)
                                                    : std::nullopt;
    std::vector<Asked> asked;
    for (const PersonQuestion &pair : personQuestionsOfItem(session, id))
        asked.push_back(itemAsked(session, pair));

    std::set<QUuid> surfaces;
    std::vector<Prototype> prototypes = itemShown(session, progress, surfaces);
    for (const quorl::Prototype &record : prototypesOfItem(session, id, false)) {
        if (record.surfaceID && surfaces.contains(*record.surfaceID))
            continue;
        prototypes.push_back({record.id, record.settled.value_or(lastPathComponent(record.path)), std::nullopt,
                              std::nullopt, std::nullopt, false, record.mode == PrototypeMode::worktree});
    }
    const std::vector<RoleConversation> conversations = conversationsAbout(session, id);
    const bool hasPlanner = std::any_of(conversations.begin(), conversations.end(), [](const RoleConversation &c) {
        return c.role == ConversationRole::planner;
    });
    const PlanningStage stage = PlanningStages::of(item, hasPlanner);
    std::optional<Outcome> outcome;
    if (item.outcome) {
        std::vector<std::string> stories;
        for (const OutcomeStory &story : outcomeStoriesOf(session, id))
            stories.push_back(story.title);
        outcome = Outcome{*item.outcome, item.outcomeName.value_or(item.title), std::move(stories),
                          item.outcomeProposedAt.value_or(now), item.becomes.has_value()};
    }
    const ItemSourceText source = ItemSourceText::make(item, deferred, now, zone);
    std::vector<std::string> findings;
    for (const ItemFinding &finding : findingsOfItem(session, id))
        findings.push_back(finding.text);
    std::vector<PlanningStageSegment> segments =
        PlanningStages::segments(stage, PlanningStages::owed(progress.openInputs), progress.agentWorking);
    std::vector<PlanOutput> written = PlanOutputs::read(session, id);
    return ItemDetail{item.id,
                      item.title,
                      item.priority,
                      item.resolution,
                      source,
                      item.sourceKind == ItemSourceKind::errors || item.sourceKind == ItemSourceKind::logs ||
                          item.sourceKind == ItemSourceKind::feedback,
                      itemSeenText(item, now, zone),
                      item.body,
                      std::move(findings),
                      std::move(asked),
                      item.prototype,
                      item.becomes,
                      std::move(prototypes),
                      std::move(outcome),
                      item.signedOffAt,
                      stage,
                      std::move(segments),
                      progress.agentWorking,
                      hasPlanner,
                      std::move(written),
                      std::nullopt};
}

QCoro::Task<ItemDetail> ItemDetail::load(QUuid id, std::shared_ptr<ProjectStore> store, Date now, QTimeZone zone)
{
    auto reading = store->perform([id, now, zone](StoreSession &session) { return read(session, id, now, zone); });
    co_return co_await std::move(reading);
}

std::vector<ItemDetail::Asked> ItemDetail::openQuestions() const
{
    std::vector<Asked> open;
    std::copy_if(asked.begin(), asked.end(), std::back_inserter(open), [](const Asked &a) { return a.input.has_value(); });
    return open;
}

std::vector<ItemDetail::Asked> ItemDetail::answered() const
{
    std::vector<Asked> done;
    std::copy_if(asked.begin(), asked.end(), std::back_inserter(done),
                 [](const Asked &a) { return !a.input && a.answer.has_value(); });
    return done;
}

bool ItemDetail::answersChange() const
{
    return !resolution && !signedOffAt && hasPlanner;
}

bool ItemDetail::settingsFixed() const
{
    return outcome.has_value() || resolution.has_value();
}

std::vector<ItemDetail::Prototype> ItemDetail::waitingDirection() const
{
    std::vector<Prototype> waiting;
    std::copy_if(prototypes.begin(), prototypes.end(), std::back_inserter(waiting),
                 [](const Prototype &p) { return p.direction.has_value(); });
    return waiting;
}

std::array<std::size_t, 7> ItemDetail::filled() const
{
    return {findings.size(),   asked.size(),         openQuestions().size(), prototypes.size(),
            waitingDirection().size(), outcome ? 1u : 0u, written.size()};
}

} // namespace quorl
