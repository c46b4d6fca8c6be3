#pragma once

#include "platform/views/project_manager_action.h"

#include <QPointer>

#include <filesystem>
#include <functional>
#include <optional>

class QWidget;

namespace quorl {

class AppModel;
class SceneRegistry;
struct ProjectWindowTarget;

// How a secondary window reaches its project's manager: the request is
// placed in the session, and only when a conversation came back and the
// session has a project folder is the project-manager window opened, one
// per project. A window that outlives its session asks nothing.
class ProjectManagerHost {
public:
    // What the host needs of the session; each returns whether the
    // request was placed, and false once the session is gone.
    struct Session {
        std::function<bool(const std::optional<std::string> &request)> ask;
        std::function<bool(const std::optional<SetupPart> &part)> askStage;
        std::function<std::optional<std::filesystem::path>()> project;
    };
    using OpenWindow = std::function<void(const ProjectWindowTarget &target)>;

    // Both actions are always present, so a set-up button in a hosted
    // window goes through the setup stage.
    static ProjectManagerAction action(Session session, OpenWindow open);
    // The session held weakly, the window opened through the scenes while
    // the "project-manager" scene is declared.
    static Session of(QPointer<AppModel> session);
    static OpenWindow through(QPointer<SceneRegistry> scenes);
    // Installs the host's action for every view inside `root`.
    static void install(QWidget *root, AppModel &session, SceneRegistry *scenes);
};

} // namespace quorl
