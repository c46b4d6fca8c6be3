#include "lifecycle/engine/snapshot/work_snapshot.h"

#include "core/processes/freed_in_background.h"
#include "lifecycle/engine/snapshot/id_map.h"
#include "lifecycle/engine/snapshot/overview_gaps.h"
#include "lifecycle/engine/snapshot/pool_shared_run.h"
#include "lifecycle/engine/snapshot/work_board_shelf.h"
#include "lifecycle/engine/snapshot/work_entry_reads.h"
#include "lifecycle/engine/snapshot/work_reads.h"
#include "record/project_store.h"
#include "record/queries/epic_progress.h"
#include "record/queries/live_pieces.h"
#include "record/queries/person_queries.h"
#include "record/queries/stage_completion.h"
#include "record/queries/stage_segments.h"
#include "record/queries/story_progress.h"
#include "record/queries/stretch_totals.h"
#include "record/queries/work_queries.h"
#include "record/releases/release_queries.h"
#include "record/setup/project_test.h"
#include "record/setup/scope.h"
#include "record/store_session.h"
#include "record/types/item.h"
#include "record/types/needs_you.h"
#include "record/types/phase.h"
#include "record/types/role_conversation.h"
#include "record/types/show.h"

#include <QThreadPool>

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>

namespace quorl {

namespace {

// What the epic pass leaves for the story pass, and the sentences about
// missing findings for the log.
// Looked up once or more for every entry, so kept by hash.
struct LoadMaps {
    IdMap<Surface> surfaces;
    IdMap<std::vector<Input>> held;
    IdMap<std::int64_t> phasePositions;
    IdMap<EpicColumn> epicColumns;
    IdMap<std::int64_t> currentPhases;
    IdMap<Date> releaseTimes;
    // Of every epic that went out, live or not: read once for the load.
    IdMap<Date> released;
    std::vector<std::string> missing;
};

// The value kept under the key, none copied; null without one.
template<typename Map>
const typename Map::mapped_type *keptUnder(const Map &map, const std::optional<QUuid> &key)
{
    if (!key)
        return nullptr;
    const auto found = map.find(*key);
    return found == map.end() ? nullptr : &found->second;
}

template<typename Map>
std::optional<typename Map::mapped_type> lookup(const Map &map, const std::optional<QUuid> &key)
{
    if (const auto *value = keptUnder(map, key))
        return *value;
    return std::nullopt;
}

std::optional<Date> liveCompletion(const std::vector<StageCompletion> &completions, const Stage &stage)
{
    for (const StageCompletion &completion : completions)
        if (completion.isLive() && completion.stage == stage)
            return completion.completedAt;
    return std::nullopt;
}

// The greatest openedAt, the first in the store's order among equals.
const RoleConversation *latest(const std::vector<const RoleConversation *> &conversations)
{
    const RoleConversation *found = nullptr;
    for (const RoleConversation *conversation : conversations)
        if (!found || conversation->openedAt > found->openedAt)
            found = conversation;
    return found;
}

std::vector<const RoleConversation *> ofRole(const std::vector<RoleConversation> &conversations,
                                             ConversationRole role)
{
    std::vector<const RoleConversation *> kept;
    for (const RoleConversation &conversation : conversations)
        if (conversation.role == role)
            kept.push_back(&conversation);
    return kept;
}

bool anyOpen(const std::vector<Stretch> &stretches, std::initializer_list<StretchKind> kinds)
{
    return std::any_of(stretches.begin(), stretches.end(), [&](const Stretch &stretch) {
        return stretch.isOpen() && std::find(kinds.begin(), kinds.end(), stretch.kind) != kinds.end();
    });
}

std::vector<std::string> warningTexts(const std::vector<Event> &events)
{
    std::vector<std::string> texts;
    for (const Event &event : events)
        if (event.detail)
            texts.push_back(*event.detail);
    return texts;
}

EpicColumn epicColumn(const Epic &epic, const std::optional<Stage> &current, const std::optional<Date> &readyAt)
{
    if (!epic.buildStartedAt)
        return EpicColumn::proposals;
    if (!epic.pickedUpAt)
        return EpicColumn::queued;
    if (!current)
        return EpicColumn::history;
    if (!readyAt)
        return EpicColumn::inProgress;
    return EpicColumn::retro;
}

std::optional<RetroState> retroStanding(WorkReads &reads, const EpicEntry &entry,
                                        const RoleConversation *retro)
{
    if (entry.reportCard)
        return std::nullopt;
    // A ready epic waits for its release before its retro starts; until
    // its card exists it stands among those not written, not among the
    // cards to go through, whose tick would be refused.
    if (!entry.releasedAt)
        return entry.readyAt ? std::optional(RetroState::notStarted) : std::nullopt;
    if (!retro || retro->closedAt)
        return RetroState::notStarted;
    const std::vector<Stretch> stretches = reads.stretchesFor(retro->id);
    if (anyOpen(stretches, {StretchKind::heldByLimit}))
        return RetroState::heldByLimit;
    if (anyOpen(stretches, {StretchKind::working, StretchKind::backgroundTask}))
        return RetroState::writing;
    return RetroState::stopped;
}

std::vector<PhaseEntry> phaseEntries(WorkReads &reads, const std::vector<Phase> &phases,
                                     const EpicProgress &progress)
{
    std::vector<PhaseEntry> entries;
    for (const Phase &phase : phases) {
        PhaseEntry entry;
        entry.id = phase.id;
        entry.position = phase.position;
        entry.name = phase.name;
        entry.proves = phase.proves;
        for (const QUuid &storyID : reads.storyIDsOfPhase(phase.id)) {
            entry.stories.push_back(storyID);
            for (TestEntry &test : reads.selectedTests(storyID)) {
                const bool listed = std::any_of(entry.tests.begin(), entry.tests.end(),
                                                [&](const TestEntry &known) { return known.id == test.id; });
                if (!listed)
                    entry.tests.push_back(std::move(test));
            }
        }
        if (const auto run = progress.latestPhaseRuns.find(phase.id); run != progress.latestPhaseRuns.end())
            entry.gate = run->second;
        entries.push_back(std::move(entry));
    }
    return entries;
}

void plannerStanding(WorkReads &reads, const Epic &epic, EpicEntry &entry)
{
    const auto conversations = reads.conversationsAbout(epic.itemID.value_or(epic.id));
    const RoleConversation *planner = latest(ofRole(conversations, ConversationRole::planner));
    if (!planner)
        return;
    entry.plannerConversationID = planner->id;
    entry.plannerWorking = !planner->closedAt && !epic.pickedUpAt
                           && anyOpen(reads.stretchesFor(planner->id), {StretchKind::working});
}

// All of an epic's entry that is read from memory; the pool may build
// several at once, so it leaves the maps and the record's own statements
// to epicRecordFacts.
EpicEntry epicEntry(WorkReads &reads, const Epic &epic, Date now, const LoadMaps &maps,
                    std::vector<std::string> &missing)
{
    const EpicProgress progress = reads.epicProgress(epic);
    EpicEntry entry;
    entry.id = epic.id;
    entry.title = epic.title;
    entry.paragraph = epic.paragraph;
    entry.leavesOut = epic.leavesOut;
    entry.segments = StageSegments::epic(progress);
    const std::optional<Stage> current = Stage::current(StageSubjectKind::epic, progress.completions);
    entry.readyAt = liveCompletion(progress.completions, Stage::epic(EpicStage::gate));
    entry.reportCardAt = liveCompletion(progress.completions, Stage::epic(EpicStage::retro));
    entry.column = epicColumn(epic, current, entry.readyAt);
    if (current)
        entry.stage = current->epicStage();

    for (const StageSegment &segment : entry.segments) {
        if (segment.isCurrent && segment.phaseIndex) {
            entry.currentPhase = segment.phaseIndex;
            break;
        }
    }

    entry.releasedAt = lookup(maps.released, epic.id);
    // The progress read the epic's live phases by position already.
    entry.phases = phaseEntries(reads, progress.phases, progress);

    entry.reportCard = epic.reportCard;
    if (entry.releasedAt) {
        const auto conversations = reads.conversationsAbout(epic.id);
        const auto retros = ofRole(conversations, ConversationRole::retro);
        std::vector<const RoleConversation *> open;
        std::copy_if(retros.begin(), retros.end(), std::back_inserter(open),
                     [](const RoleConversation *conversation) { return !conversation->closedAt; });
        const RoleConversation *retro = open.empty() ? latest(retros) : latest(open);
        if (retro)
            entry.retroConversationID = retro->id;
        entry.retroStanding = retroStanding(reads, entry, retro);
    } else {
        entry.retroStanding = retroStanding(reads, entry, nullptr);
    }

    plannerStanding(reads, epic, entry);

    const StretchTotals own(WorkEntryReads::ownStretches(reads, epic), std::nullopt, now);
    const StretchTotals totals = reads.stretchTotalsOfEpic(epic, now);
    entry.agentSeconds = totals[StretchKind::working] + totals[StretchKind::backgroundTask];
    entry.waitingSeconds = totals[StretchKind::waitingForInput];
    entry.coordinatorSeconds = own[StretchKind::working];
    entry.tokens = totals.tokens.total();

    entry.chip = WorkEntryReads::chip(reads, NeedsYou::inOrder(progress.openInputs), maps.surfaces, missing);
    if (!entry.chip && epic.signedOffAt && !epic.buildStartedAt)
        entry.chip = InputChipModel{InputKind::greenLight, std::nullopt, std::nullopt, false, "Start build"};

    entry.stories = reads.storyIDsOfEpic(epic.id);

    entry.planHash = epic.planHash;
    entry.tonight = epic.tonight;
    entry.queueOrder = epic.queueOrder;
    entry.createdAt = epic.createdAt;
    entry.signedOffAt = epic.signedOffAt;
    entry.buildStartedAt = epic.buildStartedAt;
    entry.planOutOfDateAt = epic.planOutOfDateAt;
    entry.pickedUpAt = epic.pickedUpAt;
    entry.coordinatorConversationID = epic.coordinatorConversationID;
    entry.retroClosedAt = epic.retroClosedAt;
    entry.startsAfter = epic.startsAfterEpicID;
    for (const Input &input : progress.openInputs) {
        if (input.kind == InputKind::greenLight && input.aboutID == epic.id) {
            entry.greenLightInput = input;
            break;
        }
    }
    entry.releaseGate = progress.latestReleaseRun;
    entry.live = progress.agentWorking;
    entry.warnings = warningTexts(progress.latestWarnings);
    return entry;
}

// What the record's own statements give of an epic's entry, on the thread
// that owns the session. The story pass never reads it, so it may run
// while the stories' entries are built.
void epicRecordFacts(WorkReads &reads, const Epic &epic, EpicEntry &entry, PlannedReleaseVersions &versions)
{
    if (entry.readyAt)
        entry.releasePointer = WorkEntryReads::releasePointer(reads.session(), epic.id, entry.releasedAt, versions);
    if (!epic.buildStartedAt)
        std::tie(entry.sentBack, entry.plannedHere) = WorkEntryReads::proposalFacts(reads, epic);
}

// What the story pass reads of an epic's entry.
void keepForStories(const Epic &epic, const EpicEntry &entry, LoadMaps &maps)
{
    for (const PhaseEntry &phase : entry.phases)
        maps.phasePositions[phase.id] = phase.position;
    if (entry.currentPhase)
        maps.currentPhases[epic.id] = *entry.currentPhase;
    if (entry.releasedAt)
        maps.releaseTimes[epic.id] = *entry.releasedAt;
    maps.epicColumns[epic.id] = entry.column;
}

StoryColumn storyColumn(const Item &item, const std::optional<Date> &mergedAt, const std::optional<Date> &reachedMain,
                        const std::optional<std::int64_t> &phase, const LoadMaps &maps)
{
    if (mergedAt && reachedMain)
        return StoryColumn::history;
    if (mergedAt)
        return StoryColumn::done;
    if (item.developerConversationID)
        return StoryColumn::inProgress;
    if (!item.epicID)
        return StoryColumn::unallocated;
    const std::optional<EpicColumn> column = lookup(maps.epicColumns, item.epicID);
    if (!column || *column == EpicColumn::proposals)
        return StoryColumn::proposed;
    switch (*column) {
    case EpicColumn::queued:
        return StoryColumn::planned;
    case EpicColumn::inProgress:
        return phase.value_or(0) <= lookup(maps.currentPhases, item.epicID).value_or(0) ? StoryColumn::next
                                                                                       : StoryColumn::planned;
    default:
        return StoryColumn::next;
    }
}

// Takes the subtasks' texts out of `progress`, which the stage bar has
// read already: copied, they were a good part of every story's cost.
std::vector<SubtaskEntry> subtaskEntries(StoryProgress &progress, const std::vector<StageSegment> &segments,
                                         const std::optional<Date> &subtasksDone, const LoadMaps &maps)
{
    // The first such input about each show; a story has few, so a list
    // found through spares every story a map's allocations.
    std::vector<std::pair<QUuid, InputKind>> waitingKinds;
    for (const Input &input : progress.openInputs)
        if (input.kind == InputKind::look || input.kind == InputKind::direction)
            waitingKinds.emplace_back(input.aboutID, input.kind);
    const auto waitingOn = [&waitingKinds](const QUuid &show) -> std::optional<InputKind> {
        const auto found = std::find_if(waitingKinds.begin(), waitingKinds.end(),
                                        [&show](const auto &waiting) { return waiting.first == show; });
        return found == waitingKinds.end() ? std::nullopt : std::optional(found->second);
    };

    const std::vector<Subtask *> subtasks = livePiecesInOrder(progress.subtasks);

    std::vector<SubtaskEntry> entries;
    entries.reserve(subtasks.size());
    for (std::size_t index = 0; index < subtasks.size(); ++index) {
        Subtask &subtask = *subtasks[index];
        const Show *latestShow = nullptr;
        for (const Show &show : progress.shows)
            if (show.subtaskID == subtask.id && !show.deletedAt && (!latestShow || show.shownAt > latestShow->shownAt))
                latestShow = &show;
        const auto segment = std::find_if(segments.begin(), segments.end(), [&](const StageSegment &each) {
            return each.subtaskIndex == std::int64_t(index);
        });
        const bool hasSegment = segment != segments.end();

        SubtaskEntry entry;
        entry.id = subtask.id;
        entry.what = std::move(subtask.what);
        entry.judge = std::move(subtask.judge);
        entry.notJudge = std::move(subtask.notJudge);
        entry.prototype = subtask.prototype;
        if (const Surface *surface = keptUnder(maps.surfaces, subtask.surfaceID)) {
            entry.surface = surface->name;
            entry.surfaceKind = surface->kind;
        }
        if (latestShow && latestShow->verdict && signsOff(*latestShow->verdict))
            entry.signedOffAt = latestShow->verdictAt.value_or(latestShow->shownAt);
        else if (hasSegment && segment->state == SegmentState::done)
            entry.signedOffAt = subtasksDone;
        if (latestShow) {
            entry.shownAt = latestShow->shownAt;
            entry.waiting = waitingOn(latestShow->id);
        }
        entry.focus = hasSegment && segment->isCurrent;
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Read from memory only, so the pool may build several at once.
StoryEntry storyEntry(WorkReads &reads, const Item &item, std::int64_t index, const LoadMaps &maps,
                      std::vector<std::string> &missing)
{
    StoryProgress progress = reads.storyProgress(item);
    StoryEntry entry;
    entry.segments = StageSegments::story(progress);
    entry.mergedAt = liveCompletion(progress.completions, Stage::story(StoryStage::merged));
    const std::optional<Date> subtasksDone = liveCompletion(progress.completions, Stage::story(StoryStage::subtasks));
    entry.phase = lookup(maps.phasePositions, item.phaseID);
    if (entry.mergedAt)
        entry.reachedMain = item.epicID ? lookup(maps.releaseTimes, item.epicID) : entry.mergedAt;
    entry.column = storyColumn(item, entry.mergedAt, entry.reachedMain, entry.phase, maps);
    entry.subtasks = subtaskEntries(progress, entry.segments, subtasksDone, maps);

    entry.tests = reads.selectedTests(item.id);
    entry.touches = reads.scopeNames(item.id);
    // The chip reads the inputs in place: copied, they cost every story
    // more than the chip.
    std::vector<const Input *> chipInputs;
    if (const std::vector<Input> *held = keptUnder(maps.held, item.id))
        for (const Input &input : *held)
            chipInputs.push_back(&input);
    entry.held = !chipInputs.empty();
    const std::vector<const Input *> open = NeedsYou::inOrder(progress.openInputs);
    chipInputs.insert(chipInputs.end(), open.begin(), open.end());
    entry.chip = WorkEntryReads::chip(reads, chipInputs, maps.surfaces, missing);
    if (item.developerConversationID) {
        if (const auto openedAt = reads.conversationOpenedAt(*item.developerConversationID))
            entry.startedAt = openedAt;
    }

    entry.id = item.id;
    entry.title = item.title;
    entry.priority = item.priority;
    entry.rank = item.rank;
    entry.focus = item.focus;
    entry.epicID = item.epicID;
    entry.phaseID = item.phaseID;
    entry.planOrder = item.planOrder;
    entry.createdAt = item.createdAt;
    entry.readyTonight = item.readyTonight;
    entry.developerConversationID = item.developerConversationID;
    entry.body = item.body;
    entry.priorityOrder = index;
    entry.warnings = warningTexts(progress.latestWarnings);
    entry.agentWorking = progress.agentWorking;
    entry.backgroundWork = progress.backgroundWork;
    return entry;
}

// Reads that answer from memory are asked from several threads at once;
// the others one index after another, after `first`, which runs on the
// calling thread either way.
// Runs of `grain` entries are large enough that sharing them costs little
// beside building them.
void inTurnOrShared(WorkReads &reads, std::size_t count, std::size_t grain,
                    const std::function<void(std::size_t)> &build, const std::function<void()> &first = [] {})
{
    if (reads.answersConcurrently()) {
        runSharedWithPool(first, count, grain, build);
        return;
    }
    first();
    for (std::size_t index = 0; index < count; ++index)
        build(index);
}

struct LoadResult {
    WorkSnapshot snapshot;
    std::vector<std::string> missing;
};

} // namespace

WorkSnapshot buildWorkSnapshot(WorkReads &reads, Date now, std::optional<std::string> tonightAt,
                               std::vector<std::string> &missing)
{
    WorkSnapshot snapshot;
    snapshot.now = now;
    snapshot.tonightAt = std::move(tonightAt);
    LoadMaps maps;
    maps.released.insert(reads.epicReleaseTimes().begin(), reads.epicReleaseTimes().end());
    for (const Surface &surface : reads.surfaces())
        maps.surfaces.emplace(surface.id, surface);
    for (const Input &input : reads.needsYou())
        if (input.kind == InputKind::housekeeping && input.holds)
            maps.held[*input.holds].push_back(input);
    const std::vector<Epic> &epics = reads.epics();

    // The stories may be read from the record only when asked for; where
    // that fails, the epics' statements still come first, as they did
    // before it. Reads that answer from memory are asked beside the epics'
    // entries, where the room for every story's entry is taken.
    const std::vector<Item> *stories = nullptr;
    std::exception_ptr storiesFailure;
    const auto takeStories = [&] {
        try {
            stories = &reads.stories();
        } catch (...) {
            storiesFailure = std::current_exception();
            return;
        }
        snapshot.stories = reads.storyEntryRoom();
    };
    const bool inMemory = reads.answersConcurrently();
    std::vector<std::vector<std::string>> epicMissing(epics.size());
    snapshot.epics.resize(epics.size());
    inTurnOrShared(
        reads, epics.size(), 8,
        [&](std::size_t index) {
            snapshot.epics[index] = epicEntry(reads, epics[index], now, maps, epicMissing[index]);
        },
        [&] {
            if (inMemory)
                takeStories();
        });
    for (std::size_t index = 0; index < epics.size(); ++index) {
        keepForStories(epics[index], snapshot.epics[index], maps);
        maps.missing.insert(maps.missing.end(), epicMissing[index].begin(), epicMissing[index].end());
    }
    const auto recordFacts = [&] {
        PlannedReleaseVersions versions;
        for (std::size_t index = 0; index < epics.size(); ++index)
            epicRecordFacts(reads, epics[index], snapshot.epics[index], versions);
    };
    if (!inMemory)
        takeStories();
    if (storiesFailure) {
        recordFacts();
        std::rethrow_exception(storiesFailure);
    }

    // The index's places by id come from the epics and stories the entries
    // are built of, in the same order, so they are found beside the
    // stories' entries rather than after them.
    WorkSnapshotIndex::Places places;
    std::vector<std::vector<std::string>> storyMissing(stories->size());
    inTurnOrShared(
        reads, stories->size(), 32,
        [&](std::size_t index) {
            snapshot.stories[index]
                = storyEntry(reads, (*stories)[index], std::int64_t(index), maps, storyMissing[index]);
        },
        [&] {
            recordFacts();
            places = reads.placesByID();
        });
    for (const std::vector<std::string> &lines : storyMissing)
        maps.missing.insert(maps.missing.end(), lines.begin(), lines.end());
    missing.insert(missing.end(), maps.missing.begin(), maps.missing.end());
    snapshot.index.of(snapshot, std::move(places));
    return snapshot;
}

namespace {

// The gathered tables keep nothing of the session, so a free pool thread
// may let them go while the snapshot is already on its way to the main
// thread; with none free they go here.
void letGo(std::unique_ptr<WorkReads> reads)
{
    auto held = std::make_shared<std::unique_ptr<WorkReads>>(std::move(reads));
    if (!QThreadPool::globalInstance()->tryStart([held] { held->reset(); }))
        held->reset();
}

LoadResult build(StoreSession &session, Date now, std::optional<std::string> tonightAt)
{
    LoadResult result;
    std::unique_ptr<WorkReads> reads = gatheredWorkReads(session);
    // The snapshot comes with its index, made off the main thread rather
    // than at the board's first query; the moves that take the snapshot
    // there keep it. Made before the tables go, whose freeing on another
    // thread held up its allocations.
    result.snapshot = buildWorkSnapshot(*reads, now, std::move(tonightAt), result.missing);
    letGo(std::move(reads));
    return result;
}

struct MarkedLoadResult {
    MarkedWorkSnapshot marked;
    std::vector<std::string> missing;
};

} // namespace

QCoro::Task<WorkSnapshot> WorkSnapshot::load(std::shared_ptr<ProjectStore> store, Date now,
                                             std::optional<std::string> tonightAt, std::shared_ptr<AppLog> log)
{
    // One job on the store's executor: the main thread only waits. The
    // job reads the tables on the session and on other connections at
    // once, all holding one read of the same state where the record allows
    // it, and shares the building of the entries with free pool threads.
    // Named before it is awaited: g++ 12 destroys the temporaries of a
    // co_await expression twice.
    auto read = store->perform(
        [now, tonightAt = std::move(tonightAt)](StoreSession &session) { return build(session, now, tonightAt); });
    LoadResult result = co_await std::move(read);
    logGaps(result.missing, log);
    co_return std::move(result.snapshot);
}

QCoro::Task<MarkedWorkSnapshot> loadMarkedWorkSnapshot(std::shared_ptr<ProjectStore> store, Date now,
                                                       std::optional<std::string> tonightAt,
                                                       std::shared_ptr<AppLog> log,
                                                       std::optional<MarkedWorkSnapshot> earlier)
{
    // The mark is taken in the job that reads: the store's own writes run
    // on the same executor, so none comes between the mark and the read.
    auto read = store->perform([now, tonightAt = std::move(tonightAt),
                                earlier = std::move(earlier)](StoreSession &session) -> MarkedLoadResult {
        const ChangeMark mark = session.database().changeMark();
        if (earlier && earlier->mark == mark)
            return {*earlier, {}};
        LoadResult result = build(session, now, tonightAt);
        // Its last holder is often on the main thread, the shelf or a board
        // going with its page, where freeing fifty thousand stories' entries
        // took longer than a frame.
        return {{sharedFreedInBackground(std::move(result.snapshot)), mark}, std::move(result.missing)};
    });
    MarkedLoadResult result = co_await std::move(read);
    logGaps(result.missing, log);
    co_return std::move(result.marked);
}

} // namespace quorl
