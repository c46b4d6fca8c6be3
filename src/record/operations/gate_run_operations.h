#pragma once

#include "record/types/gate_run.h"
#include "record/vocabulary/vocabulary_history.h"

#include <QUuid>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

class StoreSession;

// One test's outcome in a gate run, as the gate runner hands it over.
struct GateTestOutcome {
    QUuid testID;
    TestResult result;
    std::optional<std::int64_t> durationMs = std::nullopt;
    // The test ran a second time within this gate.
    bool reran = false;

    friend bool operator==(const GateTestOutcome &, const GateTestOutcome &) = default;
};

// The history subject of a gate's subject: the story, phase, epic, release
// or test it runs on.
EventSubjectKind eventSubjectKind(GateKind kind);
// Opens a running gate on its subject: a story, a phase, an epic, a release,
// or one approved test.
GateRun startGate(StoreSession &session, GateKind kind, const QUuid &subjectID, const std::string &commit,
                  GateRequester requestedBy);
// Ends a running gate with its result and one row per test outcome, and a
// green run completes the stage it proves. The run, its test rows, its
// event and that completion are one transaction: a gate is never left
// finished with only some of its tests, nor green without its stage.
GateRun finishGate(StoreSession &session, const QUuid &runID, GateResult result,
                   const std::vector<GateTestOutcome> &tests, const std::optional<std::string> &logPath);

} // namespace quorl
