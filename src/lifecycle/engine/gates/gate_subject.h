#pragma once

#include "record/vocabulary/vocabulary_proof.h"

#include <QUuid>

namespace quorl {

// The gate a run_gate or cancel_gate call acts on: its kind and the id of
// the story, phase, epic or release it proves.
struct GateSubject {
    GateKind kind;
    QUuid subject;

    friend bool operator==(const GateSubject &, const GateSubject &) = default;
};

} // namespace quorl
