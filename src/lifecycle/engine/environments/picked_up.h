#pragma once

#include "record/setup/environment.h"
#include "workspace/workspace_process.h"

#include <memory>
#include <optional>

namespace quorl {

class ConversationRuntime;

// A new environment as stored at the end of its creation, with the run of
// the project's setup command; none when the project has none.
struct CreatedEnvironment {
    Environment environment;
    std::optional<WorkspaceProcess::Run> setup;
};

// Picked-up work: its environment, the live role conversation opened in
// it and the setup command's run.
struct PickedUp {
    Environment environment;
    std::shared_ptr<ConversationRuntime> conversation;
    std::optional<WorkspaceProcess::Run> setup;
};

} // namespace quorl
