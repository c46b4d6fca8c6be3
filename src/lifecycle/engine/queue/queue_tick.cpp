#include "app/conversations/conversation_runtime.h"
#include "conversations/lifecycle/lifecycle_time.h"
#include "core/processes/background_work.h"
#include "core/quorl_error.h"
#include "core/text/quoted_text.h"
#include "lifecycle/engine/agent_message.h"
#include "lifecycle/engine/environments/disk_space.h"
#include "lifecycle/engine/environments/picked_up.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/queue/epic_go_ahead.h"
#include "lifecycle/engine/queue/lifecycle_queue.h"
#include "lifecycle/engine/releases/release_driving_reads.h"
#include "lifecycle/engine/stretches/stretch_keeping.h"
#include "project/project_queue_settings.h"
#include "record/database/sqlite_database.h"
#include "record/operations/finding_operations.h"
#include "record/project_store.h"
#include "record/queries/stage_completion.h"
#include "record/queries/work_queries.h"
#include "record/releases/release_queries.h"
#include "record/setup/environment.h"
#include "record/types/epic.h"
#include "record/types/item.h"
#include "record/types/phase.h"
#include "workspace/environment_disk.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace quorl {

namespace {

constexpr std::int64_t noLimit = std::numeric_limits<std::int64_t>::max();

// The tick's story order: day epics before tonight's, then queue order with
// an absent one last; the sort is stable, so ties keep the order given.
void sortForStories(std::vector<Epic> &epics)
{
    std::stable_sort(epics.begin(), epics.end(), [](const Epic &a, const Epic &b) {
        if (a.tonight != b.tonight)
            return !a.tonight;
        const std::int64_t left = a.queueOrder.value_or(noLimit);
        const std::int64_t right = b.queueOrder.value_or(noLimit);
        return left < right;
    });
}

std::vector<Epic> withoutTonight(std::vector<Epic> epics)
{
    std::erase_if(epics, [](const Epic &epic) { return epic.tonight; });
    return epics;
}

} // namespace

std::vector<QUuid> LifecycleQueue::idsOf(const std::vector<Epic> &epics)
{
    std::vector<QUuid> ids;
    ids.reserve(epics.size());
    for (const Epic &epic : epics)
        ids.push_back(epic.id);
    return ids;
}

bool LifecycleQueue::queueOrder(const Epic &a, const Epic &b)
{
    const std::int64_t left = a.queueOrder.value_or(noLimit);
    const std::int64_t right = b.queueOrder.value_or(noLimit);
    if (left != right)
        return left < right;
    const Date farFuture = Date::max();
    return a.buildStartedAt.value_or(farFuture) < b.buildStartedAt.value_or(farFuture);
}

bool LifecycleQueue::holdsInACircle(const Epic &epic, const std::vector<Epic> &epics)
{
    std::set<QUuid> seen{epic.id};
    std::optional<QUuid> next = epic.startsAfterEpicID;
    while (next) {
        if (!seen.insert(*next).second)
            return true;
        const auto found = std::find_if(epics.begin(), epics.end(), [&](const Epic &e) { return e.id == *next; });
        next = found == epics.end() ? std::nullopt : found->startsAfterEpicID;
    }
    return false;
}

bool LifecycleQueue::Failure::holdsAt(Date now, double retryAfter) const
{
    return at <= now && std::chrono::duration<double>(now - at).count() < retryAfter;
}

bool LifecycleQueue::mayTry(const QUuid &id, Date at) const
{
    const auto found = failed.find(id);
    return found == failed.end() || !found->second.holdsAt(at, retryAfter);
}

QCoro::Task<void> LifecycleQueue::failure(QUuid id, EventSubjectKind kind, std::string text, Date at)
{
    const std::shared_ptr<bool> alive = m_alive;
    const auto store = m_store;
    const auto existing = failed.find(id);
    const bool repeated = existing != failed.end() && existing->second.why == text;
    failed[id] = Failure{at, text};
    if (repeated)
        co_return;
    auto pending1 = store->perform(
        [kind, id, text](StoreSession &session) { return warn(session, kind, id, text, std::nullopt); });
    co_await std::move(pending1);
    goOn(alive);
    if (!*m_alive)
        co_return;
    std::optional<QUuid> epicID;
    if (kind == EventSubjectKind::phase) {
        const std::optional<Phase> phase = co_await store->fetch<Phase>(id);
        if (phase)
            epicID = phase->epicID;
    } else if (kind == EventSubjectKind::epic) {
        epicID = id;
    } else {
        const std::optional<Item> item = co_await store->fetch<Item>(id);
        if (item)
            epicID = item->epicID;
    }
    goOn(alive);
    if (!epicID)
        co_return;
    const std::optional<Epic> epic = co_await store->fetch<Epic>(*epicID);
    goOn(alive);
    if (!epic || !*m_alive)
        co_return;
    const std::shared_ptr<ConversationRuntime> coordinator = co_await m_engine->coordinatorRuntime(*epic);
    goOn(alive);
    if (!coordinator || !*m_alive)
        co_return;
    const std::string body = text + "\n\nQuorl tries again every " + std::to_string(int(retryAfter / 60))
                             + " minutes and nothing else will start this until it works, so this is yours. Fix "
                               "what stops it. If you cannot, raise it with the person, saying what is wrong; do "
                               "not hand it to the project manager.";
    m_engine->deliver(AgentMessage::quorl(AgentMessageKind::stopped, body).text(), coordinator->id());
}

QCoro::Task<bool> LifecycleQueue::attempt(QUuid id, EventSubjectKind kind, std::string text, Date at,
                                          std::function<QCoro::Task<void>()> start)
{
    const std::shared_ptr<bool> alive = m_alive;
    std::optional<std::string> why;
    try {
        co_await start();
    } catch (...) {
        why = errorDescription(std::current_exception());
    }
    goOn(alive);
    if (!why) {
        failed.erase(id);
        co_return true;
    }
    const std::string told = text + *why;
    co_await failure(id, kind, told, at);
    goOn(alive);
    co_return false;
}

QCoro::Task<LifecycleQueue::Capacity> LifecycleQueue::capacity(ProjectQueueSettings settings)
{
    const std::shared_ptr<bool> alive = m_alive;
    const auto store = m_store;
    auto pending2 = store->perform([](StoreSession &session) { return liveEnvironments(session); });
    const std::vector<Environment> live =
        co_await std::move(pending2);
    goOn(alive);
    std::vector<std::int64_t> sizes;
    for (const Environment &environment : live)
        if (environment.index >= 1 && environment.diskKB)
            sizes.push_back(*environment.diskKB);
    const std::optional<std::int64_t> floor = settings.diskFloorGB;
    const std::optional<std::int64_t> free = freeDiskKB ? freeDiskKB() : std::nullopt;
    if (!floor || !free)
        co_return Capacity{noLimit, std::nullopt};
    if (!sizes.empty()) {
        std::int64_t sum = 0;
        for (std::int64_t size : sizes)
            sum += size;
        const std::int64_t average = sum / std::int64_t(sizes.size());
        if (const std::optional<EnvironmentRoom> room = EnvironmentRoom::compute(*free, *floor, average)) {
            if (room->room >= 1)
                co_return Capacity{room->room, std::nullopt};
            if (auto shortfall = diskFloorShortfall(floor, free))
                co_return Capacity{0, std::move(shortfall)};
            char above[64];
            std::snprintf(above, sizeof above, "%.2f", double(*free) / 1048576.0 - double(*floor));
            co_return Capacity{0, std::string(above) + " GB free above the floor of " + std::to_string(*floor)
                                      + " GB, and an environment takes about " + LifecycleTime::disk(average)
                                      + " here"};
        }
    }
    if (auto shortfall = diskFloorShortfall(floor, free))
        co_return Capacity{0, std::move(shortfall)};
    co_return Capacity{noLimit, std::nullopt};
}

QCoro::Task<void> LifecycleQueue::pickUpEpics(std::vector<Epic> epics, std::vector<Epic> queued,
                                              std::set<QUuid> released, ProjectQueueSettings settings, Date at,
                                              std::vector<std::string> &waits)
{
    const std::shared_ptr<bool> alive = m_alive;
    std::vector<Epic> ready;
    for (const Epic &epic : queued) {
        if (epic.tonight)
            continue;
        if (!epic.startsAfterEpicID || released.contains(*epic.startsAfterEpicID)) {
            ready.push_back(epic);
            continue;
        }
        const auto other = std::find_if(epics.begin(), epics.end(),
                                        [&](const Epic &e) { return e.id == *epic.startsAfterEpicID; });
        // A circle of links is refused where links are written; one that is
        // there all the same holds nothing.
        if (other == epics.end() || holdsInACircle(epic, epics)) {
            ready.push_back(epic);
            continue;
        }
        waits.push_back(inQuotes(epic.title) + " starts after " + inQuotes(other->title) + " is released");
    }
    const std::optional<Date> tonight = tonightStart(settings, at, zone);
    if (m_state.tonightRanOn == day(at, zone) && tonight && at >= *tonight)
        for (const Epic &epic : queued)
            if (epic.tonight)
                ready.push_back(epic);

    for (const Epic &epic : ready) {
        if (!mayTry(epic.id, at))
            continue;
        goOn(alive);
        LifecycleEngine *engine = m_engine.get();
        if (!engine)
            throw Stopped{};
        const std::string text = inQuotes(epic.title) + " could not be picked up: ";
        const std::function<QCoro::Task<void>()> start = [engine, id = epic.id]() -> QCoro::Task<void> {
            co_await engine->pickUpEpic(id);
        };
        co_await attempt(epic.id, EventSubjectKind::epic, text, at, start);
        goOn(alive);
    }
}

QCoro::Task<void> LifecycleQueue::storyPass(LifecycleEngine &engine, std::vector<Epic> running,
                                            ProjectQueueSettings settings, Date at, Capacity room,
                                            std::map<QUuid, SetupPart> &held, std::vector<std::string> &waits,
                                            std::map<QUuid, std::vector<std::string>> &waitsOf)
{
    const std::shared_ptr<bool> alive = m_alive;
    sortForStories(running);
    std::map<QUuid, EpicGoAhead> readFirst;
    if (!running.empty()) {
        const auto store = m_store;
        auto reading = store->perform(
            [runningIDs = idsOf(running)](StoreSession &session) { return EpicGoAhead::read(session, runningIDs); });
        readFirst = co_await std::move(reading);
        goOn(alive);
    }
    // What was read first holds while the pass has only read; once an epic
    // got further, the later ones are read afresh.
    bool onlyRead = true;
    for (const Epic &epic : running) {
        // What the pass says of this epic is what the stall watch tells its
        // coordinator of where it stands.
        const std::size_t before = waits.size();
        struct EpicWaits {
            std::vector<std::string> &waits;
            std::vector<std::string> &mine;
            std::size_t before;
            ~EpicWaits() { mine.assign(waits.begin() + std::ptrdiff_t(before), waits.end()); }
        } epicWaits{waits, waitsOf[epic.id], before};
        bool mayStart = false;
        if (onlyRead) {
            mayStart = storiesMayStart(epic, readFirst.at(epic.id), waits);
        } else {
            mayStart = co_await storiesMayStart(epic, waits);
            goOn(alive);
        }
        if (!mayStart)
            continue;
        onlyRead = false;
        const std::vector<Item> stories = co_await startable(epic);
        goOn(alive);
        for (const Item &story : stories) {
            if (room.room < 1) {
                waits.push_back(room.diskShort ? inQuotes(story.title) + " waits for disk: " + *room.diskShort
                                               : "no free environment for " + inQuotes(story.title));
                break;
            }
            if (!mayTry(story.id, at))
                continue;
            // One the person started is being picked up: it takes its
            // environment now, and a second pick-up would only fail with
            // "already picked up", reported as a failure nobody has to mend.
            if (engine.picksUpStory(story.id)) {
                --room.room;
                continue;
            }
            const std::optional<SetupPart> part = co_await holdForSetup(story);
            goOn(alive);
            if (part) {
                held[story.id] = *part;
                continue;
            }
            const std::string text = inQuotes(story.title) + " could not be picked up: ";
            const std::function<QCoro::Task<void>()> start = [picking = &engine, id = story.id]() -> QCoro::Task<void> {
                co_await picking->pickUpStory(id);
            };
            const bool started = co_await attempt(story.id, EventSubjectKind::story, text, at, start);
            goOn(alive);
            if (started)
                --room.room;
        }
        co_await runGates(epic, settings, at, waits);
        goOn(alive);
    }
}

QCoro::Task<void> LifecycleQueue::tick()
{
    const std::shared_ptr<bool> alive = m_alive;
    LifecycleEngine *engine = m_engine.get();
    if (!engine)
        co_return;
    const auto store = m_store;
    // Read on a pool thread: the file is on disk, and the tick runs on the
    // main thread. What the read throws stops this tick, as before.
    auto loaded = std::make_shared<ProjectQueueSettings>();
    auto loading = runInBackground([project = m_project, loaded] { *loaded = ProjectQueueSettings::load(project); });
    co_await std::move(loading);
    goOn(alive);
    const ProjectQueueSettings settings = *loaded;
    const Date at = now();

    co_await warnChangesOnMain(*engine);
    goOn(alive);

    std::vector<std::string> waits;
    std::map<QUuid, SetupPart> held;
    if (!m_state.paused) {
        const std::optional<Date> tonight = tonightStart(settings, at, zone);
        if (tonight && at >= *tonight && m_state.tonightRanOn != day(at, zone)) {
            co_await groupTonight(at);
            goOn(alive);
            QueueState changed = m_state;
            changed.tonightRanOn = day(at, zone);
            saveUnlessUnreadable(changed);
            publishState(std::move(changed));
        }
    }

    // The epics and both questions of every picked-up epic in one job of
    // the store.
    struct Standing {
        std::shared_ptr<const std::vector<Epic>> epics;
        std::set<QUuid> gated;
        std::set<QUuid> released;
        // Handed on to the release driving.
        std::map<QUuid, Date> releaseTimes;
        // Where the record stood when all of these were read.
        ChangeMark mark;
    };
    // Two statements for all the epics: one pair per epic took a good part
    // of a tick over a large project.
    auto pending3 = store->perform([](StoreSession &session) {
        Standing found;
        found.epics = std::make_shared<const std::vector<Epic>>(session.list<Epic>());
        std::vector<QUuid> pickedUp;
        for (const Epic &epic : *found.epics)
            if (epic.pickedUpAt)
                pickedUp.push_back(epic.id);
        found.gated = subjectsWithLiveStage(session, Stage::epic(EpicStage::gate), pickedUp);
        const std::set<QUuid> picked(pickedUp.begin(), pickedUp.end());
        found.releaseTimes = epicReleaseTimes(session);
        found.mark = session.database().changeMark();
        for (const auto &[id, at] : found.releaseTimes)
            if (picked.contains(id))
                found.released.insert(id);
        return found;
    });
    Standing standing = co_await std::move(pending3);
    goOn(alive);
    const std::vector<Epic> &epics = *standing.epics;

    std::vector<Epic> running;
    std::vector<Epic> queued;
    for (const Epic &epic : epics) {
        if (epic.pickedUpAt && !standing.gated.contains(epic.id))
            running.push_back(epic);
        if (epic.buildStartedAt && !epic.pickedUpAt)
            queued.push_back(epic);
    }
    std::stable_sort(queued.begin(), queued.end(), queueOrder);

    if (m_state.paused) {
        if (!m_held.empty())
            assign(m_held, {});
        const std::vector<Epic> inHand = withoutTonight(running);
        const std::map<QUuid, SetupPart> none;
        const std::optional<QueueHold> hold = co_await holdNow(inHand, queued, epics, none, at);
        goOn(alive);
        assign(m_hold, hold);
        assign(m_waiting, std::optional<std::string>());
        co_await writeStopped(bool(m_hold));
        goOn(alive);
        engine->stretches().reloadSoon();
        co_return;
    }

    co_await pickUpEpics(epics, queued, standing.released, settings, at, waits);
    goOn(alive);

    // Picking up writes; while nothing did, the list read at the start
    // still holds and is not read again.
    auto listing = store->perform([first = standing.epics, firstMark = standing.mark](StoreSession &session) {
        auto read = std::make_shared<ReleaseDrivingReads>();
        read->epicsMark = session.database().changeMark();
        read->epics = read->epicsMark == firstMark ? *first : session.list<Epic>();
        return read;
    });
    const std::shared_ptr<ReleaseDrivingReads> read = co_await std::move(listing);
    goOn(alive);
    read->releaseTimes = std::move(standing.releaseTimes);
    read->releaseTimesMark = standing.mark;
    const std::vector<Epic> &again = read->epics;
    std::vector<Epic> nowRunning;
    for (const Epic &epic : again)
        if (epic.pickedUpAt && !standing.gated.contains(epic.id))
            nowRunning.push_back(epic);
    std::stable_sort(nowRunning.begin(), nowRunning.end(), queueOrder);

    Capacity room = co_await capacity(settings);
    goOn(alive);
    const bool limited = limitHeld && limitHeld();
    if (limited) {
        waits.push_back("a usage limit holds the account");
        room.room = 0;
    }

    std::map<QUuid, std::vector<std::string>> waitsOf;
    co_await storyPass(*engine, nowRunning, settings, at, room, held, waits, waitsOf);
    goOn(alive);

    if (!limited) {
        std::vector<Epic> awaitingCard;
        for (const Epic &epic : again)
            if (standing.gated.contains(epic.id) && !epic.reportCard)
                awaitingCard.push_back(epic);
        co_await startMissingRetros(awaitingCard, at);
        goOn(alive);
        co_await watchStalls(nowRunning, awaitingCard, waitsOf, at);
        goOn(alive);
    }

    // Releases go on while a usage limit holds story work.
    auto driving = engine->driveReleases(settings, waits, read);
    co_await std::move(driving);
    goOn(alive);

    if (held != m_held)
        assign(m_held, held);
    const std::vector<Epic> inHand = withoutTonight(nowRunning);
    const std::optional<QueueHold> hold = co_await holdNow(inHand, queued, again, held, at);
    goOn(alive);
    assign(m_hold, hold);
    std::optional<std::string> joined;
    for (const std::string &line : waits)
        joined = joined ? *joined + "; " + line : line;
    assign(m_waiting, std::move(joined));
    co_await writeStopped(bool(m_hold));
    goOn(alive);
    engine->stretches().reloadSoon();
}

} // namespace quorl
