#pragma once

#include "conversations/composer/input_chip_model.h"
#include "core/time/date.h"
#include "lifecycle/models/planner_start.h"
#include "lifecycle/models/planning_stage_segment.h"
#include "platform/theme/status_tone.h"
#include "record/vocabulary/vocabulary_proof.h"
#include "record/vocabulary/vocabulary_work.h"

#include <QCoro/QCoroTask>
#include <QTimeZone>
#include <QUuid>

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quorl {

class ProjectStore;
class RecordReadBeside;
class StoreSession;
struct Input;
struct Item;

// How far the shaping of an item has come, in order.
enum class PlanningStage { notStarted, discussion, signOff, writeUp, written };

struct PlanningStages {
    // The first that holds: resolved, signed off, outcome proposed, a
    // planner ever talked about it, else not started.
    static PlanningStage of(const Item &item, bool hasPlanner);
    // What the person owes the planner: "1 question", "N questions",
    // "direction", or nothing.
    static std::optional<std::string> owed(const std::vector<Input> &inputs);
    // Always the four steps "Discussion", "Outcome", "Sign-off", "Write-up".
    static std::vector<PlanningStageSegment> segments(PlanningStage stage, const std::optional<std::string> &owed,
                                                           bool working);
};

// Where an item came from: the symbol, the list's short text and its help.
struct ItemSourceText {
    std::string symbol;
    std::string list;
    std::string help;

    bool operator==(const ItemSourceText &) const = default;

    static ItemSourceText make(const Item &item, const std::optional<std::string> &deferredFrom, Date now,
                               const QTimeZone &zone = QTimeZone::systemTimeZone());
    // Over what time the item was seen: "in 3 days", "in 2 weeks", "today",
    // "on 7 Mar"; none without both sightings.
    static std::optional<std::string> window(const Item &item, Date now,
                                             const QTimeZone &zone = QTimeZone::systemTimeZone());
};

// Where an item's prototype can be seen.
struct ItemLocation {
    struct ProofOfConcept {
        std::string help;
        bool operator==(const ProofOfConcept &) const = default;
    };
    struct OnSurface {
        std::string name;
        SurfaceKind kind;
        std::string help;
        bool operator==(const OnSurface &) const = default;
    };
    std::variant<ProofOfConcept, OnSurface> place;

    bool operator==(const ItemLocation &) const = default;
};

struct OutcomeText {
    // "Story", "Epic · 4 stories", "Epic · 1 story"; none for no outcome.
    static std::optional<std::string> line(const std::optional<ItemShape> &outcome, std::size_t stories);
};

struct PlanningBoard {
    // The priority's word with a capital: Unsorted, Low, Normal, High.
    static std::string title(ItemPriority priority);
};

// One item's new priority and rank.
struct PlanningPlacement {
    QUuid id;
    ItemPriority priority;
    std::int64_t rank;

    bool operator==(const PlanningPlacement &) const = default;
};

// One open item as the Planning list shows it.
struct PlanningRow {
    QUuid id;
    std::string title;
    ItemPriority priority;
    std::int64_t rank;
    std::optional<StatusMark> mark;
    std::optional<std::string> markHelp;
    std::optional<InputChipModel> waiting;
    std::optional<std::string> waitingHelp;
    std::optional<ItemLocation> location;
    ItemSourceText source;
    ItemSourceKind sourceKind;
    std::vector<PlanningStageSegment> stage;
    std::optional<std::string> outcome;
    // Not read from the record: the page takes it from the item's planner.
    std::optional<PlannerStartFailure> startFailure;

    bool operator==(const PlanningRow &) const = default;
};

// The Planning page's read model: the open items in the store's order and
// the line about the scheduled scans.
struct PlanningSnapshot {
    std::vector<PlanningRow> rows;
    std::string scanNote;
    std::string scanHelp;

    bool operator==(const PlanningSnapshot &) const = default;

    // The reads run on the store's executor: on connections beside its own
    // at once where they open, all reading one state; else back to back,
    // without a transaction. The first that fails ends the load with its
    // error.
    static QCoro::Task<PlanningSnapshot> load(std::shared_ptr<ProjectStore> store, Date now,
                                              QTimeZone zone = QTimeZone::systemTimeZone());
    static PlanningSnapshot read(StoreSession &session, Date now, const QTimeZone &zone,
                                 RecordReadBeside *beside = nullptr);
    // The name of the story that deferred the item, from its first
    // deferral event, without a leading "from ".
    static std::optional<std::string> deferredFrom(StoreSession &session, const QUuid &id);
};

} // namespace quorl
