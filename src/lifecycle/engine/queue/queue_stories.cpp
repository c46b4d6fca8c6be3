#include "core/quorl_error.h"
#include "core/text/quoted_text.h"
#include "lifecycle/engine/engine_task.h"
#include "lifecycle/engine/environments/disk_space.h"
#include "lifecycle/engine/gates/gate_start.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/queue/epic_go_ahead.h"
#include "lifecycle/engine/queue/lifecycle_queue.h"
#include "project/project_queue_settings.h"
#include "record/operations/setup_finding_operations.h"
#include "record/project_store.h"
#include "record/queries/person_queries.h"
#include "record/queries/proof_queries.h"
#include "record/queries/stage_completion.h"
#include "record/queries/work_queries.h"
#include "record/setup/environment.h"
#include "record/setup/finding.h"
#include "record/types/epic.h"
#include "record/types/gate_run.h"
#include "record/types/input.h"
#include "record/types/item.h"
#include "record/types/note.h"
#include "record/types/phase.h"
#include "record/vocabulary/position_number.h"
#include "record/vocabulary/run_words.h"

#include <algorithm>
#include <limits>
#include <set>
#include <utility>

namespace quorl {

namespace {

std::string kindWord(GateKind kind)
{
    return std::string(rawValue(kind));
}

} // namespace

QCoro::Task<bool> LifecycleQueue::completed(Stage stage, QUuid id)
{
    const auto store = m_store;
    const StageSubject subject =
        stage.subjectKind() == StageSubjectKind::story ? StageSubject::story(id) : StageSubject::epic(id);
    auto pending1 = store->perform([subject, stage](StoreSession &session) {
        const auto completions = completionsOf(session, subject, false);
        return std::any_of(completions.begin(), completions.end(),
                           [&](const StageCompletion &completion) { return completion.stage == stage; });
    });
    co_return co_await std::move(pending1);
}

QCoro::Task<bool> LifecycleQueue::merged(Phase phase)
{
    const auto store = m_store;
    auto pending2 = store->perform([id = phase.id](StoreSession &session) {
        const Stage merged = Stage::story(StoryStage::merged);
        bool any = false;
        for (const Item &item : storiesOfPhase(session, id)) {
            if (!item.isStory())
                continue;
            any = true;
            const auto completions = completionsOf(session, StageSubject::story(item.id), false);
            if (std::none_of(completions.begin(), completions.end(),
                             [&](const StageCompletion &completion) { return completion.stage == merged; }))
                return false;
        }
        return any;
    });
    co_return co_await std::move(pending2);
}

bool LifecycleQueue::heldByRePlan(const Epic &epic) const
{
    return m_engine && m_engine->rePlanHeld(epic.id);
}

std::map<QUuid, EpicGoAhead> EpicGoAhead::read(StoreSession &session, const std::vector<QUuid> &epicIDs)
{
    std::map<QUuid, EpicGoAhead> found;
    for (const QUuid &id : epicIDs)
        found[id] = EpicGoAhead{inputsAbout(session, id, true), notesAbout(session, id, false)};
    return found;
}

QCoro::Task<bool> LifecycleQueue::storiesMayStart(Epic epic, std::vector<std::string> &waits)
{
    const std::shared_ptr<bool> alive = m_alive;
    const auto store = m_store;
    auto reading = store->perform([id = epic.id](StoreSession &session) { return EpicGoAhead::read(session, {id}); });
    const std::map<QUuid, EpicGoAhead> read = co_await std::move(reading);
    goOn(alive);
    co_return storiesMayStart(epic, read.at(epic.id), waits);
}

bool LifecycleQueue::storiesMayStart(const Epic &epic, const EpicGoAhead &read, std::vector<std::string> &waits) const
{
    if (anyGreenLight(read.open))
        return false;
    if (heldByRePlan(epic))
        return false;
    if (epic.tonight || !epic.pickedUpAt)
        return true;
    const Date pickedUp = *epic.pickedUpAt;
    if (std::any_of(read.notes.begin(), read.notes.end(), [&](const Note &note) {
            return note.createdAt >= pickedUp && note.text.starts_with("Freshness check:");
        }))
        return true;
    waits.push_back(inQuotes(epic.title) + " waits on its coordinator's freshness check");
    return false;
}

QCoro::Task<std::optional<Phase>> LifecycleQueue::phaseInHand(Epic epic)
{
    const auto store = m_store;
    auto pending5 = store->perform(
        [id = epic.id, holdAtGates = epic.holdAtPhaseGates](StoreSession &session) -> std::optional<Phase> {
            std::vector<Phase> phases = phasesOfEpic(session, id);
            std::stable_sort(phases.begin(), phases.end(),
                             [](const Phase &a, const Phase &b) { return a.position < b.position; });
            const Stage merged = Stage::story(StoryStage::merged);
            for (const Phase &phase : phases) {
                bool done = false;
                if (holdAtGates) {
                    const auto run = latestGateRun(session, GateKind::phase, phase.id);
                    done = run && run->result == GateResult::green;
                } else {
                    bool any = false;
                    done = true;
                    for (const Item &item : storiesOfPhase(session, phase.id)) {
                        if (!item.isStory())
                            continue;
                        any = true;
                        const auto completions = completionsOf(session, StageSubject::story(item.id), false);
                        if (std::none_of(completions.begin(), completions.end(),
                                         [&](const StageCompletion &c) { return c.stage == merged; })) {
                            done = false;
                            break;
                        }
                    }
                    done = done && any;
                }
                if (!done)
                    return phase;
            }
            return std::nullopt;
        });
    co_return co_await std::move(pending5);
}

QCoro::Task<std::vector<Item>> LifecycleQueue::startable(Epic epic)
{
    const std::shared_ptr<bool> alive = m_alive;
    const auto store = m_store;
    const std::optional<Phase> inHand = co_await phaseInHand(epic);
    goOn(alive);
    const std::optional<QUuid> inHandID = inHand ? std::optional<QUuid>(inHand->id) : std::nullopt;
    // A re-plan that drops the last phases leaves their stories in the
    // deleted phase. Such a story is in no phase of the plan, as the plan
    // text and the board show it, and starts as a story of no phase does:
    // held back for a phase that never comes in hand, it could never start
    // and its epic never finish. Each story comes with whether it is in a
    // live phase.
    auto pending6 = store->perform([id = epic.id, inHandID](StoreSession &session) {
        const Stage merged = Stage::story(StoryStage::merged);
        std::set<QUuid> livePhases;
        for (const Phase &phase : phasesOfEpic(session, id))
            livePhases.insert(phase.id);
        std::vector<std::pair<Item, bool>> offered;
        for (Item &item : storiesOfEpic(session, id)) {
            if (!item.isStory() || item.developerConversationID)
                continue;
            const bool inPhase = item.phaseID && livePhases.contains(*item.phaseID);
            if (inPhase && item.phaseID != inHandID)
                continue;
            const auto completions = completionsOf(session, StageSubject::story(item.id), false);
            if (std::any_of(completions.begin(), completions.end(),
                            [&](const StageCompletion &c) { return c.stage == merged; }))
                continue;
            offered.emplace_back(std::move(item), inPhase);
        }
        return offered;
    });
    std::vector<std::pair<Item, bool>> offered = co_await std::move(pending6);
    goOn(alive);
    constexpr std::int64_t last = std::numeric_limits<std::int64_t>::max();
    std::stable_sort(offered.begin(), offered.end(), [last](const auto &a, const auto &b) {
        if (a.second != b.second)
            return a.second;
        const std::int64_t left = a.first.planOrder.value_or(last);
        const std::int64_t right = b.first.planOrder.value_or(last);
        if (left != right)
            return left < right;
        return a.first.rank < b.first.rank;
    });
    std::vector<Item> stories;
    for (auto &entry : offered)
        stories.push_back(std::move(entry.first));
    co_return stories;
}

QCoro::Task<std::optional<SetupPart>> LifecycleQueue::holdForSetup(Item story)
{
    const auto store = m_store;
    auto pending7 = store->perform([id = story.id](StoreSession &session) -> std::optional<SetupPart> {
        const std::optional<Finding> finding = setupFinding(session, SetupPart::environments, std::nullopt);
        if (!finding)
            return std::nullopt;
        const std::vector<Input> all = inputsAbout(session, finding->id, false);
        if (std::any_of(all.begin(), all.end(), [&](const Input &input) { return input.holds == id; }))
            return SetupPart::environments;
        if (!inputsAbout(session, finding->id, true).empty())
            return SetupPart::environments;
        askForSetup(session, SetupPart::environments, std::nullopt, finding->why, id);
        return SetupPart::environments;
    });
    co_return co_await std::move(pending7);
}

QCoro::Task<void> LifecycleQueue::runGates(Epic epic, ProjectQueueSettings settings, Date at,
                                           std::vector<std::string> &waits)
{
    const std::shared_ptr<bool> alive = m_alive;
    const auto store = m_store;
    LifecycleEngine *engine = m_engine.get();
    if (!engine)
        co_return;
    const std::optional<Environment> environment = co_await engine->environment(epic);
    goOn(alive);
    if (!environment || !environment->branch)
        co_return;
    const std::vector<std::string> tipArguments{"rev-parse", "--verify", "refs/heads/" + *environment->branch};
    const std::string tip = co_await LifecycleEngine::git(m_project, tipArguments);
    goOn(alive);
    auto pending8 = store->perform([id = epic.id](StoreSession &session) { return phasesOfEpic(session, id); });
    std::vector<Phase> phases =
        co_await std::move(pending8);
    goOn(alive);
    std::stable_sort(phases.begin(), phases.end(), [](const Phase &a, const Phase &b) { return a.position < b.position; });
    for (const Phase &phase : phases) {
        const bool done = co_await merged(phase);
        goOn(alive);
        if (done) {
            const std::string label
                = "Phase " + std::to_string(positionNumber(phase.position)) + " of " + inQuotes(epic.title);
            co_await gate(GateKind::phase, phase.id, label, tip, settings, at, waits);
            goOn(alive);
        }
    }
    const bool phasesDone = co_await completed(Stage::epic(EpicStage::phases), epic.id);
    goOn(alive);
    if (!phasesDone)
        co_return;
    const bool gateDone = co_await completed(Stage::epic(EpicStage::gate), epic.id);
    goOn(alive);
    const std::string label = inQuotes(epic.title);
    if (!gateDone)
        co_await gate(GateKind::epic, epic.id, label, tip, settings, at, waits);
}

QCoro::Task<void> LifecycleQueue::gate(GateKind kind, QUuid subject, std::string label, std::string tip,
                                       ProjectQueueSettings settings, Date at, std::vector<std::string> &waits)
{
    const std::shared_ptr<bool> alive = m_alive;
    const auto store = m_store;
    if (gating.contains(subject) || !mayTry(subject, at))
        co_return;
    auto pending9 = store->perform(
        [kind, subject](StoreSession &session) { return latestGateRun(session, kind, subject); });
    const std::optional<GateRun> latest = co_await std::move(pending9);
    goOn(alive);
    if (latest) {
        if (latest->isRunning() || latest->result == GateResult::green)
            co_return;
        if (latest->commitSHA == tip) {
            const std::string state(outcomeWord(gateRunOutcome(*latest)));
            waits.push_back(label + ": its " + kindWord(kind) + " gate is " + state + " on the tip");
            co_return;
        }
    }
    if (auto shortfall = diskFloorShortfall(settings.diskFloorGB, freeDiskKB ? freeDiskKB() : std::nullopt)) {
        waits.push_back(label + ": its " + kindWord(kind) + " gate waits for disk: " + *shortfall);
        co_return;
    }
    gating.insert(subject);
    m_gateRunTasks.push_back(EngineTask::start(shared_from_this(), [this, alive, kind, subject, label](CancellationToken) {
        return gateTask(alive, kind, subject, label);
    }));
}

QCoro::Task<void> LifecycleQueue::gateTask(std::shared_ptr<bool> alive, GateKind kind, QUuid subject,
                                           std::string label)
{
    if (!*alive || !*m_alive)
        co_return;
    LifecycleEngine *engine = m_engine.get();
    std::optional<std::string> why;
    try {
        const std::vector<QUuid> named;
        const StartedGate started =
            co_await engine->startGate(kind, subject, GateRequester::quorl, std::nullopt, named, false);
        if (!*alive)
            co_return;
        const std::shared_ptr<GateTask> outcome = started.outcome;
        co_await outcome->outcome();
        if (!*alive)
            co_return;
        failed.erase(subject);
    } catch (...) {
        why = errorDescription(std::current_exception());
    }
    if (!*alive)
        co_return;
    if (why) {
        const std::string text = label + ": its " + kindWord(kind) + " gate could not run: " + *why;
        try {
            co_await failure(subject, kind == GateKind::phase ? EventSubjectKind::phase : EventSubjectKind::epic,
                             text, now());
        } catch (const Stopped &) {
            co_return;
        } catch (...) {
            if (!*alive)
                co_return;
            setIssue(text);
        }
        if (!*alive)
            co_return;
    }
    gating.erase(subject);
    poke();
}

QCoro::Task<void> LifecycleQueue::startMissingRetros(std::vector<Epic> epics, Date at)
{
    const std::shared_ptr<bool> alive = m_alive;
    // A start changes only its own epic's failure, so the epics tried are
    // known up front and their records read in one job.
    std::erase_if(epics, [this, at](const Epic &epic) { return !mayTry(epic.id, at); });
    if (epics.empty())
        co_return;
    if (!*m_alive)
        throw Stopped{};
    auto recordsJob = m_engine->retroRecords(idsOf(epics));
    const std::map<QUuid, LifecycleEngine::RetroRecord> records = co_await std::move(recordsJob);
    goOn(alive);
    for (const Epic &epic : epics) {
        LifecycleEngine *engine = m_engine.get();
        if (!engine)
            throw Stopped{};
        const LifecycleEngine::RetroStanding standing = engine->retroStanding(epic.id, records.at(epic.id));
        if (standing.kind != LifecycleEngine::RetroStanding::Kind::notRunning)
            continue;
        const std::string text = inQuotes(epic.title) + " is ready and its retro could not start: ";
        const std::function<QCoro::Task<void>()> start = [engine, id = epic.id]() -> QCoro::Task<void> {
            co_await engine->startRetro(id);
        };
        co_await attempt(epic.id, EventSubjectKind::epic, text, at, start);
        goOn(alive);
    }
}

} // namespace quorl
