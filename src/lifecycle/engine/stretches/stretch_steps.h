#pragma once

#include "core/time/date.h"
#include "record/types/token_count.h"
#include "record/vocabulary/vocabulary_history.h"

#include <QUuid>

#include <exception>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

class StoreSession;

// One record write the stretch keeper decided on the main thread. The
// steps decided while the store is busy wait together and reach the record
// in one job and one commit, in the order they were decided.
struct StretchStep {
    enum class Kind { transition, tokens, limitHit, limitReset, interruption };

    Kind kind = Kind::transition;
    StretchSubjectKind subjectKind = StretchSubjectKind::conversation;
    // The subject of a transition, else the conversation.
    QUuid id;
    // The kind a transition brings the subject to; none closes its stretch.
    std::optional<StretchKind> wanted;
    TokenCount tokens;
    Date at{};
    std::optional<std::string> detail;

    static StretchStep transition(StretchSubjectKind subjectKind, const QUuid &id, std::optional<StretchKind> wanted);
    static StretchStep spent(const QUuid &conversation, const TokenCount &tokens, Date at);
    static StretchStep limitBegan(const QUuid &conversation, std::optional<std::string> detail);
    static StretchStep limitEnded(const QUuid &conversation);
    static StretchStep interrupted(const QUuid &conversation);
};

// The open stretch kind of each subject, as the keeper opened it.
using OpenStretches = std::map<QUuid, StretchKind>;

struct StretchStepsDone {
    // Parallel to the steps: the failure of each, or null.
    std::vector<std::exception_ptr> failures;
    // What the keeper's open kinds became.
    OpenStretches open;
    // Whether a transition succeeded, which is the heartbeat's turn.
    bool moved = false;
};

// Runs the steps in order in one transaction at `now`. Each write has a
// savepoint of its own: a refused step is that step's failure, leaves
// what it had already done (a close before a failed open stays closed)
// and the later steps go on. `open` is the keeper's open kinds before the
// first step.
StretchStepsDone applyStretchSteps(StoreSession &session, const QUuid &projectID,
                                   const std::vector<StretchStep> &steps, OpenStretches open, Date now);

} // namespace quorl
