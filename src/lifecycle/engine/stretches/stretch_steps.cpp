#include "lifecycle/engine/stretches/stretch_steps.h"

#include "record/operations/conversation_operations.h"
#include "record/operations/stretch_operations.h"
#include "record/store_session.h"

#include <utility>

namespace quorl {

namespace {

// One write in a savepoint of its own; a refusal is kept, not thrown.
template<typename F>
bool attempt(StoreSession &session, std::exception_ptr &failure, F write)
{
    try {
        session.transaction([&] { write(); });
        return true;
    } catch (...) {
        failure = std::current_exception();
        return false;
    }
}

void moveStretch(StoreSession &session, const QUuid &projectID, const StretchStep &step, OpenStretches &open,
                 Date now, StretchStepsDone &done, std::exception_ptr &failure)
{
    if (const auto current = open.find(step.id); current != open.end() && step.wanted != current->second) {
        const StretchKind closing = current->second;
        const auto close = [&] { closeStretchNoEarlierThanStart(session, closing, step.subjectKind, step.id, now); };
        if (!attempt(session, failure, close))
            return;
        open.erase(current);
    }
    if (step.wanted && !open.contains(step.id)) {
        if (!attempt(session, failure,
                     [&] { openStretch(session, projectID, *step.wanted, step.subjectKind, step.id, now); }))
            return;
        open[step.id] = *step.wanted;
    }
    done.moved = true;
}

} // namespace

StretchStep StretchStep::transition(StretchSubjectKind subjectKind, const QUuid &id, std::optional<StretchKind> wanted)
{
    StretchStep step;
    step.kind = Kind::transition;
    step.subjectKind = subjectKind;
    step.id = id;
    step.wanted = wanted;
    return step;
}

StretchStep StretchStep::spent(const QUuid &conversation, const TokenCount &tokens, Date at)
{
    StretchStep step;
    step.kind = Kind::tokens;
    step.id = conversation;
    step.tokens = tokens;
    step.at = at;
    return step;
}

StretchStep StretchStep::limitBegan(const QUuid &conversation, std::optional<std::string> detail)
{
    StretchStep step;
    step.kind = Kind::limitHit;
    step.id = conversation;
    step.detail = std::move(detail);
    return step;
}

StretchStep StretchStep::limitEnded(const QUuid &conversation)
{
    StretchStep step;
    step.kind = Kind::limitReset;
    step.id = conversation;
    return step;
}

StretchStep StretchStep::interrupted(const QUuid &conversation)
{
    StretchStep step;
    step.kind = Kind::interruption;
    step.id = conversation;
    return step;
}

StretchStepsDone applyStretchSteps(StoreSession &session, const QUuid &projectID,
                                   const std::vector<StretchStep> &steps, OpenStretches open, Date now)
{
    StretchStepsDone done;
    done.failures.resize(steps.size());
    session.transaction([&] {
        for (std::size_t index = 0; index < steps.size(); ++index) {
            const StretchStep &step = steps[index];
            std::exception_ptr &failure = done.failures[index];
            switch (step.kind) {
            case StretchStep::Kind::transition:
                moveStretch(session, projectID, step, open, now, done, failure);
                break;
            case StretchStep::Kind::tokens:
                attempt(session, failure, [&] { recordTokens(session, step.tokens, step.id, step.at); });
                break;
            case StretchStep::Kind::limitHit:
                attempt(session, failure, [&] { limitHit(session, step.id, step.detail); });
                break;
            case StretchStep::Kind::limitReset:
                attempt(session, failure, [&] { limitReset(session, step.id); });
                break;
            case StretchStep::Kind::interruption:
                attempt(session, failure, [&] { interruptConversation(session, step.id); });
                break;
            }
        }
    });
    done.open = std::move(open);
    return done;
}

} // namespace quorl
