#pragma once

#include "record/vocabulary_requests.h"

#include <QCoro/QCoroTask>
#include <QUuid>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace quorl {

// The page actions of an open project record, as the lifecycle panel uses
// them: answering one open input writes the record and tells the agents
// concerned. Throws QuorlError ("This input is already answered.") or the
// database's error.
class LifecycleActing {
public:
    virtual ~LifecycleActing() = default;
    virtual QCoro::Task<void> answer(QUuid input, InputVerdict verdict, std::optional<std::string> note) = 0;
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
