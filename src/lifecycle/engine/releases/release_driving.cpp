#include "app/model/app_model.h"
#include "core/processes/cancellation_token.h"
#include "core/quorl_error.h"
#include "lifecycle/engine/engine_task.h"
#include "lifecycle/engine/environments/disk_space.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/releases/release_driving_reads.h"
#include "lifecycle/engine/stretches/stretch_keeping.h"
#include "project/project_queue_settings.h"
#include "record/database/sqlite_database.h"
#include "record/operations/finding_operations.h"
#include "record/project_store.h"
#include "record/queries/history_queries.h"
#include "record/queries/proof_queries.h"
#include "record/releases/release.h"
#include "record/releases/release_composition_operations.h"
#include "record/releases/release_progression_operations.h"
#include "record/releases/release_queries.h"
#include "record/setup/environment.h"
#include "record/store_session.h"
#include "record/types/epic.h"
#include "record/types/event.h"
#include "record/types/gate_run.h"
#include "record/vocabulary/one_line.h"

namespace quorl {

namespace {

// An epic that is ready, with the environment and green gate to compare its
// worktree's head with.
struct MovedCandidate {
    Epic epic;
    Environment environment;
    std::string green;
};

// The tick's list of epics while the record is as it was when the tick
// read it, else the list as it is now.
std::vector<Epic> tickEpics(StoreSession &session, const ReleaseDrivingReads *read)
{
    if (read && read->epicsMark == session.database().changeMark())
        return read->epics;
    return session.list<Epic>();
}

} // namespace

void LifecycleEngine::releaseMoved()
{
    m_stretches->reloadSoon();
    if (AppModel *model = m_model.data(); model && model->queue())
        model->queue()->poke();
}

QCoro::Task<void> LifecycleEngine::driveReleases(ProjectQueueSettings settings, std::vector<std::string> &waits,
                                                 std::shared_ptr<const ReleaseDrivingReads> read)
{
    const EngineRecord store = m_store;
    auto tonight = releaseTonightsReadyEpics(read);
    co_await std::move(tonight);
    auto moved = warnReadyEpicsMoved(read);
    co_await std::move(moved);
    if (!m_releaseBeginnings.empty())
        co_return;

    struct Standing {
        std::optional<Release> underWay;
        std::optional<QUuid> qualifying;
    };
    auto reading = store->perform([](StoreSession &session) {
        Standing standing;
        for (const Release &release : releasesInOrder(session)) {
            if (!release.isStarted())
                continue;
            if (release.isUnderWay()) {
                standing.underWay = release;
                return standing;
            }
            if (standing.qualifying)
                continue;
            // Every link is asked, also after one was found not ready.
            bool ready = true;
            for (const ReleaseEpic &link : epicsOfRelease(session, release.id))
                ready = isReady(session, link.epicID) && ready;
            if (ready)
                standing.qualifying = release.id;
        }
        return standing;
    });
    const Standing standing = co_await std::move(reading);
    if (standing.underWay) {
        auto keeping = keepReleaseAgent(*standing.underWay);
        co_await std::move(keeping);
        co_return;
    }
    if (!standing.qualifying)
        co_return;
    if (const auto shortfall = diskFloorShortfall(settings.diskFloorGB, freeDiskKB())) {
        waits.push_back("a release waits for disk: " + *shortfall);
        co_return;
    }
    beginRelease(*standing.qualifying);
}

// Tonight's epics are released one by one, each in a minor release of its
// own, started in the person's name: the person marked them for tonight.
QCoro::Task<void> LifecycleEngine::releaseTonightsReadyEpics(std::shared_ptr<const ReleaseDrivingReads> read)
{
    const EngineRecord store = m_store;
    auto listing = store->perform([read](StoreSession &session) {
        std::vector<QUuid> tonight;
        for (const Epic &epic : tickEpics(session, read.get()))
            if (epic.tonight)
                tonight.push_back(epic.id);
        return tonight;
    });
    const std::vector<QUuid> tonight = co_await std::move(listing);
    for (const QUuid &epicID : tonight) {
        auto job = store->perform([epicID](StoreSession &session) {
            if (!isReady(session, epicID) || releaseHolding(session, epicID))
                return false;
            const Release made = createRelease(session, ReleaseKind::minor, {epicID});
            quorl::startRelease(session, made.id, Party::person());
            return true;
        });
        const bool made = co_await std::move(job);
        if (made)
            m_stretches->reloadSoon();
    }
}

QCoro::Task<void> LifecycleEngine::warnReadyEpicsMoved(std::shared_ptr<const ReleaseDrivingReads> read)
{
    const EngineRecord store = m_store;
    auto reading = store->perform([read](StoreSession &session) {
        std::vector<MovedCandidate> candidates;
        const ChangeMark mark = session.database().changeMark();
        const std::set<QUuid> ready = read && read->releaseTimesMark == mark
                                          ? readyEpics(session, read->releaseTimes)
                                          : readyEpics(session);
        for (const Epic &epic : tickEpics(session, read.get())) {
            if (!ready.contains(epic.id) || !epic.environmentID)
                continue;
            // A closed worktree has no head of its own to compare.
            const std::optional<Environment> environment = session.fetch<Environment>(*epic.environmentID);
            if (!environment || !environment->isLive())
                continue;
            const std::optional<GateRun> run = latestGateRun(session, GateKind::epic, epic.id);
            if (!run || run->result != GateResult::green)
                continue;
            candidates.push_back({epic, *environment, run->commitSHA});
        }
        return candidates;
    });
    const std::vector<MovedCandidate> candidates = co_await std::move(reading);
    for (const MovedCandidate &candidate : candidates) {
        std::string head;
        std::optional<std::string> unreadable;
        try {
            auto reading = git(candidate.environment.path, {"rev-parse", "HEAD"});
            head = co_await std::move(reading);
        } catch (...) {
            unreadable = errorDescription(std::current_exception());
        }
        // One epic whose worktree git cannot read must not hold every
        // release back: it is told on the epic, and the pass goes on.
        if (unreadable) {
            auto warning = warnOnce(EventSubjectKind::epic, candidate.epic.id,
                                    "Its worktree " + candidate.environment.path
                                        + " could not be read to see whether its branch moved: " + *unreadable,
                                    std::nullopt);
            co_await std::move(warning);
            continue;
        }
        if (head == candidate.green)
            continue;
        auto warning = warnOnce(EventSubjectKind::epic, candidate.epic.id,
                                "A commit on its branch outside a story: " + head.substr(0, 7)
                                    + " after its gate went green on " + candidate.green.substr(0, 7)
                                    + ". A release takes the branch as it is.",
                                head);
        co_await std::move(warning);
    }
}

QCoro::Task<void> LifecycleEngine::warnOnce(EventSubjectKind kind, QUuid id, std::string text,
                                            std::optional<std::string> commit)
{
    const EngineRecord store = m_store;
    auto job = store->perform([kind, id, text = oneLine(text), commit](StoreSession &session) {
        for (const Event &event : eventsFor(session, id))
            if (event.kind == EventKind::warning && event.detail == text)
                return;
        warn(session, kind, id, text, commit);
    });
    co_await std::move(job);
}

QCoro::Task<void> LifecycleEngine::startRelease(QUuid release)
{
    const EngineRecord store = m_store;
    auto job = store->perform(
        [release](StoreSession &session) { return quorl::startRelease(session, release, Party::person()); });
    co_await std::move(job);
    releaseMoved();
}

QCoro::Task<void> LifecycleEngine::stopRelease(QUuid release)
{
    const EngineRecord store = m_store;
    // The stop is recorded after everything the beginning recorded.
    if (const auto found = m_releaseBeginnings.find(release); found != m_releaseBeginnings.end()) {
        const std::shared_ptr<EngineTask> task = found->second;
        task->cancel();
        co_await task->ended();
    }
    // A gate that may still run keeps its release: recorded as stopped, it
    // would go on unseen.
    try {
        auto cancelling = cancelGate(GateKind::release, release, "the release was stopped");
        co_await std::move(cancelling);
    } catch (...) {
        throw QuorlError("The release's gate could not be stopped, so the release goes on: "
                         + errorDescription(std::current_exception()));
    }
    auto job = store->perform([release](StoreSession &session) {
        return quorl::stopRelease(session, release, "Stopped by the person.", Party::person());
    });
    const Release stopped = co_await std::move(job);
    auto closing = closeReleaseEnvironment(stopped, "Its release was stopped.");
    co_await std::move(closing);
    releaseMoved();
}

} // namespace quorl
