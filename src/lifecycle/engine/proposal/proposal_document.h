#pragma once

#include "core/time/date.h"
#include "record/queries/story_not_started.h"
#include "record/types/stage_segment.h"
#include "record/vocabulary/vocabulary_proof.h"

#include <QCoro/QCoroTask>
#include <QUuid>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

class ProjectStore;
struct WorkSnapshot;
struct EpicEntry;
struct Event;
struct StoryEntry;

// One epic's plan as the person reads it before signing it off. Texts are
// finished English; a reload builds a new value, and an equal one changes
// nothing on screen.
struct ProposalDocument {
    struct Number {
        std::string key;
        std::string value;
        std::string caption;
        bool attention = false;

        bool operator==(const Number &) const = default;
    };

    struct Check {
        bool ok = false;
        std::string text;
        // What was found; a passed check may carry one too.
        std::optional<std::string> answer;

        bool operator==(const Check &) const = default;
    };

    struct Question {
        std::string text;
        std::optional<std::string> stance;

        bool operator==(const Question &) const = default;
    };

    struct Chunk {
        int n = 0;
        std::string what;
        std::string judge;
        std::string notJudge;
        bool prototype = false;
        std::optional<std::string> surface;
        std::optional<SurfaceKind> surfaceKind;
        std::optional<Date> approvedAt;
        bool waiting = false;

        bool operator==(const Chunk &) const = default;
    };

    struct Story {
        QUuid id;
        std::string title;
        std::vector<std::string> touches;
        std::optional<std::string> focus;
        std::vector<Chunk> chunks;
        std::string gate;
        std::vector<StageSegment> segments;
        std::optional<StoryNotStarted> notStarted;

        bool operator==(const Story &) const = default;
    };

    struct PhaseBlock {
        std::string label;
        std::string name;
        std::string proves;
        std::string gate;
        std::optional<std::string> result;
        std::optional<SegmentState> resultTone;
        // The subject with which the running phase gate is cancelled.
        std::optional<QUuid> running;
        std::vector<Story> stories;

        bool operator==(const PhaseBlock &) const = default;
    };

    struct DiffLine {
        enum class Kind { same, added, removed };
        Kind kind = Kind::same;
        // Without the line feed the text was split at.
        std::string text;

        bool operator==(const DiffLine &) const = default;
    };

    struct RePlan {
        Date at;
        std::string summary;
        std::vector<DiffLine> diff;

        bool operator==(const RePlan &) const = default;
    };

    QUuid epicID;
    std::string title;
    std::string paragraph;
    std::string leavesOut;
    std::string kicker;
    bool approved = false;
    bool waiting = false;
    bool replan = false;
    bool signedOff = false;
    bool outOfDate = false;
    std::string written;
    std::vector<Number> numbers;
    std::vector<std::string> surfaces;
    std::vector<Check> checks;
    std::vector<PhaseBlock> phases;
    std::string release;
    std::string releaseTarget = "Ready at a green epic gate";
    std::optional<std::string> releaseResult;
    bool releaseRunning = false;
    std::string shipsTo = "handed to Releases when ready";
    std::vector<Question> questions;
    std::vector<RePlan> replans;
    std::vector<std::string> warnings;

    bool operator==(const ProposalDocument &) const = default;

    // Built from the epic's entry, the snapshot it came from and a few reads
    // of the record; any read that fails fails the whole load. No field
    // depends on `now`.
    static QCoro::Task<ProposalDocument> load(
        EpicEntry epic, std::shared_ptr<const WorkSnapshot> snapshot, std::shared_ptr<ProjectStore> store, Date now);

    // The "starts" tile; `last` is the unreleased epic this one starts after.
    static Number starts(const EpicEntry &epic, const EpicEntry *last);
    // Whether no phase's story is listed before one of an earlier phase,
    // with notes on which phase builds on which one's paths.
    static Check phasesOrdered(const EpicEntry &epic, const WorkSnapshot &snapshot);
    // One failing check per subtask shown on a surface whose scopes the
    // story's tests leave all uncovered.
    static QCoro::Task<std::vector<Check>> untestedSubtasks(std::vector<StoryEntry> stories,
                                                           std::shared_ptr<ProjectStore> store);
    // Each re-plan among the epic's events, diffed from the plan before it
    // to the plan after it.
    static QCoro::Task<std::vector<RePlan>> replansOf(std::vector<Event> events, QUuid epicID,
                                                   std::shared_ptr<ProjectStore> store);
};

} // namespace quorl
