#pragma once

#include "record/vocabulary/vocabulary_proof.h"
#include "record/vocabulary/vocabulary_requests.h"
#include "record/vocabulary/vocabulary_work.h"

#include <QCoro/QCoroTask>
#include <QUuid>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

// One answer the person gives on a page to one agent question: the open
// input through which the question waits, the answer's words and the
// offered option chosen, if any. Compared, never hashed or stored.
struct QuestionAnswer {
    QUuid input;
    std::string text;
    std::optional<QUuid> option;

    bool operator==(const QuestionAnswer &) const = default;
};

// The settings the person changed on an item in Planning; each one left out
// keeps the record's value as it stands when the change is written. For the
// shape, leaving it out differs from choosing no shape.
struct ItemSettingsChange {
    std::optional<ItemPriority> priority;
    std::optional<std::optional<ItemShape>> becomes;
    std::optional<PrototypeWish> prototype;
};

// The person's verdict on an item of Planning; never stored. Won't do drops
// it with its reason; dig deeper sends it back to its planner with a note.
enum class ItemVerdict { wontDo, digDeeper };

// How a gate that a page ran ended: its result (none when it finished
// without one) and the warnings the engine recorded with it, in order.
struct GateEnd {
    std::optional<GateResult> result;
    std::vector<std::string> warnings;

    bool operator==(const GateEnd &) const = default;
};

// The page actions of an open project record: the one road by which the
// lifecycle pages and windows change the record. Each operation runs on the
// main thread and completes or throws QuorlError with a finished sentence.
class LifecycleActing {
public:
    virtual ~LifecycleActing() = default;
    // Decides an open input with a verdict and an optional text.
    virtual QCoro::Task<void> answer(QUuid input, InputVerdict verdict, std::optional<std::string> note) = 0;
    // Composes a proposed epic from ready stories; the new epic's id.
    virtual QCoro::Task<QUuid> composeEpic(std::string title, std::vector<QUuid> stories) = 0;
    virtual QCoro::Task<void> setStories(QUuid epic, std::vector<QUuid> stories) = 0;
    virtual QCoro::Task<void> deleteEpic(QUuid epic) = 0;
    // Asks a planner to write or rewrite the epic's plan.
    virtual QCoro::Task<void> planEpic(QUuid epic) = 0;
    virtual QCoro::Task<void> signOffEpic(QUuid epic) = 0;
    virtual QCoro::Task<void> startBuild(QUuid epic) = 0;
    virtual QCoro::Task<void> signOffAndStartBuild(QUuid epic) = 0;
    virtual QCoro::Task<void> sendBackPlan(QUuid epic, std::string note) = 0;
    virtual QCoro::Task<void> resolve(QUuid item, ItemVerdict verdict, std::optional<std::string> note) = 0;
    // Picks a story up now.
    virtual QCoro::Task<void> start(QUuid story) = 0;
    // Runs the story's gate, or one test, and returns how it ended once it
    // has.
    virtual QCoro::Task<GateEnd> runStoryGate(QUuid story) = 0;
    virtual QCoro::Task<void> cancelGate(GateKind kind, QUuid subject) = 0;
    virtual QCoro::Task<GateEnd> runTest(QUuid test) = 0;
    // Hands an item in Planning to a planner.
    virtual QCoro::Task<void> startPlanner(QUuid item) = 0;
    virtual QCoro::Task<void> answer(std::vector<QuestionAnswer> questions) = 0;
    virtual QCoro::Task<void> changeAnswer(QUuid question) = 0;
    virtual QCoro::Task<void> keepAnswer(QUuid question) = 0;
    virtual QCoro::Task<void> editDescription(QUuid item, std::string body) = 0;
    virtual QCoro::Task<void> setSettings(QUuid item, ItemSettingsChange change) = 0;
    // Signs off, or sends back with a note, the item's proposed outcome.
    virtual QCoro::Task<void> signOff(QUuid item) = 0;
    virtual QCoro::Task<void> sendBack(QUuid item, std::string note) = 0;
    // Deletes an item that is still in Planning.
    virtual QCoro::Task<void> deleteItem(QUuid item) = 0;
};

// Where the panel finds those actions: the application model, which knows
// the open project record.
class LifecycleActionSource {
public:
    virtual ~LifecycleActionSource() = default;
    // Throws QuorlError "No project record is open." when there is none.
    virtual std::shared_ptr<LifecycleActing> actions() = 0;
};

class ProjectStore;

// The application model as the lifecycle prompts read it: besides the
// actions, the open record (an option is chosen on it) and the project
// folder (the decision window is opened for it). Both may be absent.
class LifecyclePromptModel : public LifecycleActionSource {
public:
    virtual const std::shared_ptr<ProjectStore> &record() const = 0;
    virtual const std::optional<std::filesystem::path> &project() const = 0;
};

// The composer whose text goes out as the note of a verdict.
class NoteComposer {
public:
    virtual ~NoteComposer() = default;
    virtual const std::string &draft() const = 0;
    virtual bool hasStagedAttachments() const = 0;
    virtual int stagingAttachments() const = 0;
    // An ordinary change of the draft: saved after the usual delay.
    virtual void setDraft(std::string draft) = 0;
};

} // namespace quorl
