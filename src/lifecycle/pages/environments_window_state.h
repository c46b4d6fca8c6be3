#pragma once

#include "core/workspace_section.h"
#include "project/project_queue_settings.h"
#include "workspace/environment_disk.h"

#include <functional>
#include <optional>
#include <string>

namespace quorl {

class AppModel;
class EnvironmentsWindowModel;

// What the Environments window draws at one moment, read from its model and
// the session: which of the content's cases applies and the model's state.
struct EnvironmentsWindowState {
    enum class Content { noProject, recordIssue, loaderIssue, snapshot, loading };

    static constexpr const char *noProject = "No project is open.";

    Content content = Content::loading;
    // The record-issue line of the two issue cases.
    std::string issue;
    std::optional<EnvironmentsSnapshot> snapshot;
    std::optional<EnvironmentDisk> disk;
    bool measuring = false;
    bool proving = false;
    std::optional<ProjectQueueSettings> editing;
    std::optional<std::string> error;

    bool operator==(const EnvironmentsWindowState &) const = default;

    // The first case that applies: no project folder, the session's reason
    // for a record that did not open, the loader's issue, its snapshot, and
    // otherwise still loading.
    static EnvironmentsWindowState read(const AppModel &session, EnvironmentsWindowModel &model);
};

// What the window's controls ask of its model.
struct EnvironmentsWindowActions {
    std::function<void()> prove;
    std::function<void()> edit;
    std::function<void(ProjectQueueSettings)> setEditing;
    std::function<void()> save;
    std::function<void()> cancel;
    // A row of a piece of work was clicked.
    std::function<void(WorkspaceSection)> open;
};

} // namespace quorl
