#include "app/conversations/conversation_runtime.h"
#include "core/text/quoted_text.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/queue/lifecycle_queue.h"
#include "lifecycle/engine/record/record_text_lines.h"
#include "record/operations/stage_completion_operations.h"
#include "record/project_store.h"
#include "record/queries/person_queries.h"
#include "record/queries/proof_queries.h"
#include "record/queries/work_queries.h"
#include "record/releases/release.h"
#include "record/releases/release_queries.h"
#include "record/releases/release_stage.h"
#include "record/setup/environment.h"
#include "record/types/epic.h"
#include "record/types/gate_run.h"
#include "record/types/item.h"
#include "record/types/question.h"
#include "record/types/show.h"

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

} // namespace

LifecycleQueue::StoryStanding LifecycleQueue::storyStanding(StoreSession &session, const StoryOutline &story)
{
    return storyStandings(session, {story}).at(story.id);
}

std::map<QUuid, LifecycleQueue::StoryStanding>
LifecycleQueue::storyStandings(StoreSession &session, const std::vector<StoryOutline> &stories)
{
    std::vector<QUuid> ids;
    for (const StoryOutline &story : stories)
        ids.push_back(story.id);
    const Stage merged = Stage::story(StoryStage::merged);
    static const std::vector<Stage> noStages;
    const auto stages = liveStagesOfEach(session, StageSubjectKind::story, ids);
    std::map<QUuid, StoryStanding> standings;
    // Only an unmerged story with a developer has its gate, shows and
    // questions looked at.
    std::vector<const StoryOutline *> worked;
    for (const StoryOutline &story : stories) {
        const auto found = stages.find(story.id);
        const std::vector<Stage> &done = found == stages.end() ? noStages : found->second;
        StoryStanding &standing = standings[story.id];
        standing.merged = std::find(done.begin(), done.end(), merged) != done.end();
        if (standing.merged)
            continue;
        standing.stage = Stage::firstNotDone(StageSubjectKind::story, done);
        if (story.developerConversationID)
            worked.push_back(&story);
    }
    std::vector<QUuid> workedIDs;
    for (const StoryOutline *story : worked)
        workedIDs.push_back(story->id);
    // A few statements for all of them: the watch runs on every tick.
    const std::map<QUuid, GateRun> gates = latestGateRunsOf(session, GateKind::story, workedIDs);
    const std::set<QUuid> installing = storiesInstalling(session, workedIDs);
    const std::map<QUuid, std::vector<Question>> questions = openQuestionsAboutEach(session, workedIDs);
    for (const StoryOutline *story : worked) {
        StoryStanding &standing = standings[story->id];
        const auto gate = gates.find(story->id);
        standing.gateRunning = gate != gates.end() && gate->second.isRunning();
        standing.installing = installing.contains(story->id);
        const auto asked = questions.find(story->id);
        if (asked == questions.end())
            continue;
        for (const Question &question : asked->second)
            if (question.conversationID == *story->developerConversationID && question.targetConversationID)
                standing.askedOf.push_back(*question.targetConversationID);
    }
    return standings;
}

QCoro::Task<LifecycleQueue::DeveloperStall> LifecycleQueue::developer(StoryOutline story, std::optional<Epic> epic,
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
        co_return DeveloperStall{std::nullopt, true, std::nullopt};
    if (!standing.askedOf.empty()) {
        const bool allToCoordinator =
            coordinator && std::all_of(standing.askedOf.begin(), standing.askedOf.end(),
                                       [&](const QUuid &target) { return target == coordinator->id(); });
        co_return DeveloperStall{std::nullopt, !allToCoordinator, std::nullopt};
    }
    LifecycleEngine *engine = m_engine.get();
    if (!engine)
        throw Stopped{};
    const std::shared_ptr<ConversationRuntime> runtime = engine->runtime(developerID);
    if (!runtime)
        co_return DeveloperStall{};
    if (!LifecycleStalls::isQuiet(*runtime))
        co_return DeveloperStall{std::nullopt, true, std::nullopt};

    const std::string stage = stageWordOrDone(standing.stage);
    std::optional<Environment> environment;
    if (story.environmentID) {
        auto fetching = store->fetch<Environment>(*story.environmentID);
        environment = co_await std::move(fetching);
        goOn(alive);
    }

    LifecycleStalls::Stall stall;
    stall.subject = story.id;
    stall.key = stage + " ";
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
    std::optional<std::filesystem::path> headOf;
    if (environment)
        headOf = std::filesystem::path(environment->path);
    co_return DeveloperStall{std::move(stall), true, std::move(headOf)};
}

// Each head is a git run: one after the other they took most of a look
// over many stalled developers, so they run side by side.
QCoro::Task<std::vector<LifecycleStalls::Stall>> LifecycleQueue::withHeads(std::vector<LifecycleStalls::Stall> stalls,
                                                                         std::vector<StallHead> heads)
{
    std::vector<QCoro::Task<std::string>> reading;
    reading.reserve(heads.size());
    for (const StallHead &head : heads)
        reading.push_back(stallHead(head.folder));
    for (std::size_t n = 0; n < heads.size(); ++n)
        stalls[heads[n].stall].key += co_await std::move(reading[n]);
    co_return stalls;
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
        LifecycleEngine *engine = m_engine.get();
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
        const std::string stage = stageWordOrDone(standing.stage);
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
