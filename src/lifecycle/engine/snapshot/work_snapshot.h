#pragma once

#include "conversations/composer/input_chip_model.h"
#include "core/time/date.h"
#include "lifecycle/engine/plans/retro_state.h"
#include "lifecycle/engine/record/card_line.h"
#include "lifecycle/engine/snapshot/work_snapshot_index.h"
#include "record/queries/story_not_started.h"
#include "record/types/gate_run.h"
#include "record/types/input.h"
#include "record/types/stage.h"
#include "record/types/stage_segment.h"
#include "record/vocabulary/vocabulary_proof.h"
#include "record/vocabulary/vocabulary_work.h"

#include <QCoro/QCoroTask>
#include <QUuid>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorl {

struct RetroRow;

class AppLog;
class ProjectStore;

// The Epics board column, by raw value.
enum class EpicColumn { proposals, queued, inProgress, retro, history };
// The Stories board column; columns order by raw value.
enum class StoryColumn { unallocated, planned, next, inProgress, done, history, proposed };
// What a story card's status circle shows.
enum class StoryStatus { upcoming, held, working, background, question, review, failed, idle, finished };

std::optional<EpicColumn> epicColumnFromRaw(std::int64_t raw);
std::optional<StoryColumn> storyColumnFromRaw(std::int64_t raw);
const std::vector<EpicColumn> &allEpicColumns();
const std::vector<StoryColumn> &allStoryColumns();
const std::vector<StoryStatus> &allStoryStatuses();
// False for upcoming, held and finished.
bool underway(StoryStatus status);

// Where an epic stands with the releases. `none` carries no release.
struct EpicReleasePointer {
    enum class Case { inRelease, released, none };
    Case kind = Case::none;
    QUuid release;
    std::string version;

    static EpicReleasePointer inRelease(const QUuid &release, std::string version);
    static EpicReleasePointer released(const QUuid &release, std::string version);
    static EpicReleasePointer none() { return {}; }

    bool operator==(const EpicReleasePointer &) const = default;
};

struct TestEntry {
    QUuid id;
    std::string name;
    std::optional<std::int64_t> expectedMs;

    bool operator==(const TestEntry &) const = default;
};

struct PhaseEntry {
    QUuid id;
    std::int64_t position = 0;
    std::string name;
    std::string proves;
    std::vector<QUuid> stories;
    // Each test once, in order of first appearance among the stories.
    std::vector<TestEntry> tests;
    std::optional<GateRun> gate;

    bool operator==(const PhaseEntry &) const = default;
};

struct EpicEntry {
    QUuid id;
    std::string title;
    std::string paragraph;
    std::string leavesOut;
    EpicColumn column = EpicColumn::proposals;
    std::optional<EpicStage> stage;
    std::vector<StageSegment> segments;
    std::optional<InputChipModel> chip;
    std::vector<PhaseEntry> phases;
    std::vector<QUuid> stories;
    std::optional<std::string> planHash;
    bool tonight = false;
    std::optional<std::int64_t> queueOrder;
    Date createdAt;
    std::optional<Date> signedOffAt;
    std::optional<Date> buildStartedAt;
    std::optional<Date> planOutOfDateAt;
    bool sentBack = false;
    bool plannedHere = false;
    std::optional<Date> pickedUpAt;
    std::optional<Date> releasedAt;
    std::optional<Date> readyAt;
    std::optional<EpicReleasePointer> releasePointer;
    std::optional<std::string> reportCard;
    std::optional<Date> reportCardAt;
    std::optional<RetroState> retroStanding;
    std::optional<QUuid> retroConversationID;
    std::optional<Date> retroClosedAt;
    std::optional<Input> greenLightInput;
    std::optional<GateRun> releaseGate;
    double agentSeconds = 0;
    double waitingSeconds = 0;
    double coordinatorSeconds = 0;
    std::int64_t tokens = 0;
    bool live = false;
    std::optional<std::int64_t> currentPhase;
    std::optional<QUuid> coordinatorConversationID;
    std::optional<QUuid> plannerConversationID;
    bool plannerWorking = false;
    std::optional<QUuid> startsAfter;
    std::vector<std::string> warnings;

    bool operator==(const EpicEntry &) const = default;
};

struct SubtaskEntry {
    QUuid id;
    std::string what;
    std::string judge;
    std::string notJudge;
    bool prototype = false;
    std::optional<std::string> surface;
    std::optional<SurfaceKind> surfaceKind;
    std::optional<Date> signedOffAt;
    std::optional<Date> shownAt;
    // The open look or direction input about the latest show.
    std::optional<InputKind> waiting;
    // The subtask's segment is where the story stands.
    bool focus = false;

    bool operator==(const SubtaskEntry &) const = default;
};

struct StoryEntry {
    QUuid id;
    std::string title;
    ItemPriority priority = ItemPriority::unsorted;
    std::int64_t rank = 0;
    std::optional<std::string> focus;
    std::optional<QUuid> epicID;
    std::optional<QUuid> phaseID;
    // The position of the phase, when it belongs to a live epic.
    std::optional<std::int64_t> phase;
    std::optional<std::int64_t> planOrder;
    StoryColumn column = StoryColumn::unallocated;
    std::vector<StageSegment> segments;
    std::vector<SubtaskEntry> subtasks;
    std::vector<TestEntry> tests;
    std::vector<std::string> touches;
    std::optional<InputChipModel> chip;
    Date createdAt;
    std::optional<Date> mergedAt;
    std::optional<Date> reachedMain;
    bool readyTonight = false;
    std::optional<QUuid> developerConversationID;
    std::int64_t priorityOrder = 0;
    std::optional<Date> startedAt;
    std::vector<std::string> warnings;
    bool held = false;
    bool agentWorking = false;
    bool backgroundWork = false;
    std::string body;

    bool merged() const { return mergedAt.has_value(); }
    // Set while no developer has started an unmerged story.
    std::optional<StoryNotStarted> notStarted() const;
    StoryStatus status() const;
    std::vector<std::string> parts() const;
    std::vector<CardLine> subtaskLines() const;

    bool operator==(const StoryEntry &) const = default;
};

struct StoryGroup {
    std::string heading;
    std::vector<StoryEntry> stories;

    bool operator==(const StoryGroup &) const = default;
};

struct EpicGroup {
    std::string heading;
    std::vector<EpicEntry> epics;

    bool operator==(const EpicGroup &) const = default;
};

// The same with the epics in place, for a board that shows only some.
struct EpicEntryGroup {
    std::string heading;
    std::vector<const EpicEntry *> epics;
};

// The read model of a project's planned and running work: every live epic
// and every story, each already in its board column. Built whole by one
// load and never changed after; the queries read only these lists and the
// index made from them by the load or at the first query that needs it (so
// a snapshot is not changed once queried; a copy makes its own), and sort
// stably.
struct WorkSnapshot {
    // In the store's item order; an entry's index is its priorityOrder.
    std::vector<StoryEntry> stories;
    // In order of creation.
    std::vector<EpicEntry> epics;
    Date now;
    std::optional<std::string> tonightAt;
    WorkSnapshotIndexCell index;

    // Whether the other says the same of the work, whenever each was read.
    // The entries are compared in runs shared with the pool's free threads:
    // a board tells every reload from the snapshot it shows on the main
    // thread, and at fifty thousand stories one thread took longer than a
    // frame.
    bool saysTheSame(const WorkSnapshot &other) const;
    // Two loads differ first of all in their time: compared first, it tells
    // them apart at once, where the members in their order compared every
    // story and epic first, on the main thread of each pane handed the
    // board's newer snapshot, for some 10 ms at twenty thousand stories.
    bool operator==(const WorkSnapshot &other) const
    {
        return now == other.now && saysTheSame(other) && index == other.index;
    }

    // Reads the record on the store's executor and returns the finished
    // value, or fails with the first read's error. A set-up input whose
    // finding is gone gives its entry no chip and a line in `log`.
    static QCoro::Task<WorkSnapshot> load(std::shared_ptr<ProjectStore> store, Date now,
                                          std::optional<std::string> tonightAt,
                                          std::shared_ptr<AppLog> log = nullptr);

    // The expected run time of the tests that have one, in seconds; none
    // when no test has one.
    static std::optional<double> seconds(const std::vector<TestEntry> &tests);

    const EpicEntry *epic(const QUuid &id) const;
    const StoryEntry *story(const QUuid &id) const;
    std::vector<StoryEntry> storiesOf(const PhaseEntry &phase) const;
    std::vector<StoryEntry> storiesOf(const EpicEntry &epic) const;
    // "Checkout · phase 2"; none outside the snapshot's epics.
    std::optional<std::string> place(const StoryEntry &story) const;

    std::vector<StoryEntry> storiesIn(StoryColumn column) const;
    std::vector<EpicEntry> epicsIn(EpicColumn column) const;
    std::vector<EpicEntry> queued() const;
    // The same in place: a board of every epic copies only the cards it
    // makes, not each epic's phases, stories and segments.
    std::vector<const EpicEntry *> epicEntriesIn(EpicColumn column) const;
    std::vector<const EpicEntry *> queuedEntries() const;
    std::vector<EpicEntry> epicsInProgress() const;
    std::vector<StoryEntry> storyList() const;
    // The story list's stories of no epic, in its order, in place: a page
    // that only reads them need not copy every story's subtasks, tests and
    // body.
    std::vector<const StoryEntry *> outsideEpicEntries() const;
    // The stories of tonight's batch, in place.
    std::vector<const StoryEntry *> tonightEntries() const;
    std::optional<std::string> tonightNote() const;
    std::vector<StoryEntry> history() const;
    // The same in place, only the stories `keep` keeps: a page that shows
    // a month of them neither copies nor sorts the rest.
    std::vector<const StoryEntry *> historyEntries(const std::function<bool(const StoryEntry &)> &keep = {}) const;

    std::vector<StoryGroup> plannedGroups() const;
    std::vector<EpicGroup> queuedGroups() const;
    std::vector<EpicEntryGroup> queuedEntryGroups() const;
    std::optional<EpicEntry> ahead(const EpicEntry &epic) const;
    std::optional<std::string> expectedStart(const EpicEntry &epic) const;
    std::optional<double> remainingSeconds(const EpicEntry &epic) const;
    std::optional<double> medianStorySeconds() const;

    // The epic's stories, each as its line on the epic's card.
    std::vector<CardLine> storyLines(const EpicEntry &epic) const;
    static CardLine storyLine(const StoryEntry &story);

    // The ready epics' retro rows: the open ones by ready date, latest
    // first, then the ticked-off ones by tick date, latest first; equal
    // dates keep the epics' order.
    std::vector<RetroRow> retros() const;
};

// Whether two snapshots a view holds shared say the same: the one snapshot
// twice, or two equal ones. The views keep the board's snapshot rather than
// a copy: at fifty thousand stories a copy held the main thread longer than
// a frame.
inline bool sameSnapshot(const std::shared_ptr<const WorkSnapshot> &a, const std::shared_ptr<const WorkSnapshot> &b)
{
    return a == b || (a && b && *a == *b);
}

} // namespace quorl
