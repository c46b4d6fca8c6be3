#pragma once

#include "record/types/event.h"
#include "record/types/gate_run.h"
#include "record/types/input.h"
#include "record/types/item.h"
#include "record/types/show.h"
#include "record/queries/stage_completion.h"
#include "record/types/subtask.h"

#include <optional>
#include <vector>

namespace quorl {

// Everything one story's stage bar is drawn from, as the store operations
// gather it.
struct StoryProgress {
    Item story;
    std::vector<StageCompletion> completions;
    std::vector<Subtask> subtasks;
    // The story's shows, of the whole story and of single subtasks.
    std::vector<Show> shows;
    // The unanswered inputs about the story, its shows, its conversations
    // and their questions.
    std::vector<Input> openInputs;
    // The latest story gate run.
    std::optional<GateRun> latestGateRun;
    // A working stretch on the story or a conversation about it is open.
    bool agentWorking;
    bool backgroundWork;
    std::vector<Event> latestWarnings;

    bool operator==(const StoryProgress &) const = default;
};

} // namespace quorl
