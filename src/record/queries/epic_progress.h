#pragma once

#include "record/types/epic.h"
#include "record/types/event.h"
#include "record/types/gate_run.h"
#include "record/types/input.h"
#include "record/types/phase.h"
#include "record/queries/stage_completion.h"

#include <QUuid>

#include <map>
#include <optional>
#include <vector>

namespace quorl {

// Everything one epic's stage bar is drawn from, as the store operations
// gather it.
struct EpicProgress {
    Epic epic;
    std::vector<StageCompletion> completions;
    std::vector<Phase> phases;
    // Each phase's latest phase gate run, by phase id; a phase without a run
    // has no entry.
    std::map<QUuid, GateRun> latestPhaseRuns;
    // The latest gate run of the epic as a whole.
    std::optional<GateRun> latestReleaseRun;
    // The unanswered inputs about the epic and any of its stories.
    std::vector<Input> openInputs;
    bool agentWorking;
    std::vector<Event> latestWarnings;
};

} // namespace quorl
