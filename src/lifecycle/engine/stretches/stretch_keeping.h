#pragma once

#include "core/time/date.h"
#include "record/types/token_count.h"
#include "record/vocabulary/vocabulary_history.h"

#include <QUuid>

#include <memory>
#include <optional>

namespace quorl {

class ConversationRuntime;

// What the engine asks of the keeper of its working stretches. Each call
// returns at once; the keeper does its work in its own order and reports
// its own failures.
class StretchKeeping {
public:
    virtual ~StretchKeeping() = default;

    // Closes stretches left open by the last stop and starts the heartbeat.
    virtual void start() = 0;
    // A last heartbeat; drops the watchers.
    virtual void stop() = 0;
    virtual void watch(const std::shared_ptr<ConversationRuntime> &runtime) = 0;
    virtual void reloadSoon() = 0;
    // Sets the subject's gate stretch to waiting or running, or clears it.
    virtual void gate(std::optional<StretchKind> kind, StretchSubjectKind subjectKind, const QUuid &subjectID) = 0;
    // Adds the agent's reported spend to the conversation's open stretch.
    virtual void record(const TokenCount &tokens, const QUuid &conversation, Date at) = 0;
};

// The keeper until stretch keeping is built: it keeps nothing.
class IdleStretchKeeping final : public StretchKeeping {
public:
    void start() override {}
    void stop() override {}
    void watch(const std::shared_ptr<ConversationRuntime> &) override {}
    void reloadSoon() override {}
    void gate(std::optional<StretchKind>, StretchSubjectKind, const QUuid &) override {}
    void record(const TokenCount &, const QUuid &, Date) override {}
};

} // namespace quorl
