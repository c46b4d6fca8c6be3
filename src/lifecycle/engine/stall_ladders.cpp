#include "lifecycle/engine/lifecycle_queue.h"

#include "app/conversation_runtime.h"
#include "core/quoted_text.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/record_text_lines.h"
#include "record/environment.h"
#include "record/epic.h"
#include "record/gate_run.h"
#include "record/item.h"
#include "record/person_queries.h"
#include "record/proof_queries.h"
#include "record/project_store.h"
#include "record/question.h"
#include "record/release.h"
#include "record/release_queries.h"
#include "record/release_stage.h"
#include "record/show.h"
#include "record/stage_completion_operations.h"
#include "record/work_queries.h"

#include <algorithm>

namespace quorl {

namespace {

// The commit a folder is at; a failing git leaves it out of the key.
QCoro::Task<std::string> stallHead(std::filesystem::path folder)
{
    const std::vector<std::string> arguments{"rev-parse", "HEAD"};
    std::string head;
    try {
        head = co_await LifecycleEngine::git(folder, arguments);
    } catch (...) {
        head.clear();
    }
    co_return head;
}

std::string stallStage(const std::optional<Stage> &stage)
{
    return stage ? std::string(stage->rawValue()) : std::string("done");
}

} // namespace

LifecycleQueue::StoryStanding LifecycleQueue::storyStanding(StoreSession &session, const Item &story)
{
    StoryStanding standing;
    const Stage merged = Stage::story(StoryStage::merged);
    const auto completions = completionsOf(session, StageSubject::story(story.id), false);
    standing.merged = std::any_of(completions.begin(), completions.end(),
                                  [&](const StageCompletion &completion) { return completion.stage == merged; });
    if (standing.merged)
        return standing;
    standing.stage = Stage::current(StageSubjectKind::story, completions);
    if (!story.developerConversationID)
        return standing;
    const std::optional<GateRun> gate = latestGateRun(session, GateKind::story, story.id);
    standing.gateRunning = gate && gate->isRunning();
    const std::vector<Show> shows = showsOfStory(session, story.id);
    standing.installing = std::any_of(shows.begin(), shows.end(),
                                      [](const Show &show) { return show.install == InstallResult::installing; });
    for (const Question &question : openQuestionsAbout(session, story.id))
        if (question.conversationID == *story.developerConversationID && question.targetConversationID)
            standing.askedOf.push_back(*question.targetConversationID);
    return standing;
}

QCoro::Task<LifecycleQueue::DeveloperStall> LifecycleQueue::developer(Item story, std::optional<Epic> epic,
                                                                      std::shared_ptr<ConversationRuntime> coordinator,
                                                                      Persons persons,
                                                                      std::optional<StoryStanding> known)
{
    const std::shared_ptr<bool> alive = m_alive;
    const auto store = m_store;
    if (!story.isStory() || !story.developerConversationID)
        co_return DeveloperStall{};
    const QUuid developerID = *story.developerConversationID;
    if (!known) {
        auto standingJob = store->perform([story](StoreSession &session) { return storyStanding(session, story); });
        known = co_await std::move(standingJob);
        goOn(alive);
    }
    const StoryStanding standing = *known;
    if (standing.merged)
        co_return DeveloperStall{};
    if (persons->contains(story.id) || persons->contains(developerID) || gating.contains(story.id)
        || standing.gateRunning || standing.installing)
        co_return DeveloperStall{std::nullopt, true};
    if (!standing.askedOf.empty()) {
        const bool allToCoordinator =
            coordinator && std::all_of(standing.askedOf.begin(), standing.askedOf.end(),
                                       [&](const QUuid &target) { return target == coordinator->id(); });
        co_return DeveloperStall{std::nullopt, !allToCoordinator};
    }
    LifecycleEngine *engine = m_engine;
    if (!engine)
        throw Stopped{};
    const std::shared_ptr<ConversationRuntime> runtime = engine->runtime(developerID);
    if (!runtime)
        co_return DeveloperStall{};
    if (!LifecycleStalls::isQuiet(*runtime))
        co_return DeveloperStall{std::nullopt, true};

    const std::string stage = stallStage(standing.stage);
    const std::optional<Environment> environment = co_await engine->environment(story);
    goOn(alive);
    std::string head;
    if (environment)
        head = co_await stallHead(std::filesystem::path(environment->path));
    goOn(alive);

    LifecycleStalls::Stall stall;
    stall.subject = story.id;
    stall.key = stage + " " + head;
    stall.steps.push_back(
        {developerID, "Your turn ended and " + inQuotes(story.title) + " is not finished: it stands at " + stage
                          + ", nothing waits on the person, no gate is running and no question of yours is out. "
                            "Nothing will arrive to wake you, so carry on from where you stopped. If something "
                            "blocks you, do not wait on it: ask with ask (the person, the coordinator or the project "
                            "manager, whoever can settle it), saying what you need."});
    if (epic && coordinator)
        stall.steps.push_back(
            {coordinator->id(),
             "The developer of " + inQuotes(story.title) + " in " + inQuotes(epic->title) + " has stopped at "
                 + stage
                 + " without finishing or asking anything, and Quorl\u2019s nudge did not move it. Its conversation "
                   "is "
                 + idText(developerID)
                 + ". Nothing else will wake it, so this is yours: message it with message to carry on, or re-plan "
                   "or drop the story. If it needs the person, tell it to ask them: what it shows and asks is its "
                   "own, never yours to put to them."});
    stall.warning = {EventSubjectKind::story, story.id,
                     "Stalled: its developer stopped at " + stage + " without finishing or asking, and telling "
                         + (stall.steps.size() == 1 ? "it" : "it and the coordinator") + " did not move it."};
    co_return DeveloperStall{std::move(stall), true};
}

QCoro::Task<std::vector<LifecycleStalls::Stall>> LifecycleQueue::releaseStalls(Persons persons)
{
    const std::shared_ptr<bool> alive = m_alive;
    const auto store = m_store;
    auto releasesJob = store->perform([](StoreSession &session) { return releasesInOrder(session); });
    const std::vector<Release> releases = co_await std::move(releasesJob);
    goOn(alive);
    std::vector<LifecycleStalls::Stall> found;
    for (const Release &release : releases) {
        if (!release.isUnderWay())
            continue;
        LifecycleEngine *engine = m_engine;
        if (!engine)
            throw Stopped{};
        const std::shared_ptr<ConversationRuntime> agent = engine->runtime(release.agentConversationID);
        if (!agent || !LifecycleStalls::isQuiet(*agent) || persons->contains(release.id)
            || persons->contains(agent->id()))
            continue;
        struct Standing {
            bool gateRunning = false;
            std::optional<Stage> stage;
        };
        auto standingJob = store->perform([id = release.id](StoreSession &session) {
            const std::optional<GateRun> gate = releaseGateRun(session, id);
            return Standing{gate && gate->isRunning(), currentStage(session, StageSubject::release(id))};
        });
        const Standing standing = co_await std::move(standingJob);
        goOn(alive);
        if (standing.gateRunning)
            continue;
        const std::string stage = stallStage(standing.stage);
        const std::string head = co_await stallHead(agent->record().project);
        goOn(alive);
        LifecycleStalls::Stall stall;
        stall.subject = release.id;
        stall.key = stage + " " + head;
        stall.steps.push_back(
            {agent->id(), "Your turn ended and release " + release.version.value_or("") + " is not out: it stands at "
                              + stage
                              + ", no release gate is running and nothing waits on the person. Nothing will arrive "
                                "to wake you, so carry on from where you stopped. If something blocks you, do not "
                                "wait on it: ask (a coordinator, or the person for what only they can fix), saying "
                                "what you need."});
        stall.warning = {EventSubjectKind::release, release.id,
                         "Stalled: its release agent stopped at " + stage
                             + " without releasing or asking, and telling it did not move it."};
        found.push_back(std::move(stall));
    }
    co_return found;
}

} // namespace quorl
