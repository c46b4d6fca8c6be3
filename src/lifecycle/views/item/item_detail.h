#pragma once

#include "conversations/show_place.h"
#include "core/time/date.h"
#include "lifecycle/engine/decision/input_detail.h"
#include "lifecycle/models/planning_snapshot.h"

#include <QCoro/QCoroTask>
#include <QTimeZone>
#include <QUuid>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

class ProjectStore;
class StoreSession;

// One story or epic that an item's plan wrote.
struct PlanOutput {
    enum class Kind { story, epic };

    QUuid id;
    Kind kind;
    std::string title;
    // Where it stands, in lower case: a story's stage, "done", "won't do";
    // an epic's "proposal" or "build started".
    std::string state;
    // A story that can be started on its own now.
    bool startable;
    // An epic whose build has not started.
    bool proposal;

    bool operator==(const PlanOutput &) const = default;
};

struct PlanOutputs {
    // The plan's loose stories, oldest first, then its epics.
    static std::vector<PlanOutput> read(StoreSession &session, const QUuid &id);
    static QCoro::Task<std::vector<PlanOutput>> load(QUuid id, std::shared_ptr<ProjectStore> store);
};

// What the item window knows about one Planning item, made whole by one
// load.
struct ItemDetail {
    // One question put to the person about the item.
    struct Asked {
        QUuid id;
        // The open input waiting for the answer.
        std::optional<QUuid> input;
        std::string text;
        std::optional<std::string> context;
        std::optional<std::string> stance;
        std::vector<InputDetail::Choice> options;
        std::optional<std::string> answer;
        std::optional<std::string> previousAnswer;
        bool holding;
        bool byPerson;

        bool operator==(const Asked &) const = default;
    };
    // A show to look at (one per surface) or a prototype record.
    struct Prototype {
        QUuid id;
        std::string what;
        std::optional<std::string> surface;
        std::optional<ShowPlace> place;
        // The open direction input about the show.
        std::optional<QUuid> direction;
        bool approved;
        bool proofOfConcept;

        bool operator==(const Prototype &) const = default;
    };
    struct Outcome {
        ItemShape shape;
        std::string name;
        std::vector<std::string> stories;
        Date proposedAt;
        // The person chose the shape.
        bool setByPerson;

        bool operator==(const Outcome &) const = default;
    };

    QUuid id;
    std::string title;
    ItemPriority priority;
    std::optional<Resolution> resolution;
    ItemSourceText source;
    bool scanned;
    std::optional<std::string> seen;
    std::string description;
    std::vector<std::string> findings;
    std::vector<Asked> asked;
    PrototypeWish prototype;
    std::optional<ItemShape> becomes;
    std::vector<Prototype> prototypes;
    std::optional<Outcome> outcome;
    std::optional<Date> signedOffAt;
    PlanningStage stage;
    std::vector<PlanningStageSegment> segments;
    bool working;
    bool hasPlanner;
    std::vector<PlanOutput> written;
    // Not read from the record: the window takes them from the item's
    // planner.
    std::optional<PlannerStartFailure> startFailure;
    bool plannerStarting = false;

    bool operator==(const ItemDetail &) const = default;

    // Fails with "This item is no longer in the record." for an item that
    // is gone, or with the first failing read's error.
    static ItemDetail read(StoreSession &session, const QUuid &id, Date now, const QTimeZone &zone);
    static QCoro::Task<ItemDetail> load(QUuid id, std::shared_ptr<ProjectStore> store, Date now,
                                        QTimeZone zone = QTimeZone::systemTimeZone());

    // Still waiting for the person, in asked order.
    std::vector<Asked> openQuestions() const;
    // Answered and no longer waiting, in asked order.
    std::vector<Asked> answered() const;
    // The person may still change an answer they gave.
    bool answersChange() const;
    // The shape and prototype wish can no longer be changed.
    bool settingsFixed() const;
    std::vector<Prototype> waitingDirection() const;
    // Findings, asked, open, prototypes, waiting directions, outcome (0 or
    // 1) and written, the counts a brief watches for changes.
    std::array<std::size_t, 7> filled() const;
};

} // namespace quorl
