#include "lifecycle/pages/project_manager_host.h"

#include "app/model/app_model.h"
#include "app/project_window_target.h"
#include "platform/views/scene_registry.h"

#include <QWidget>

namespace quorl {

namespace {

const QString projectManagerScene = QStringLiteral("project-manager");

void openAfter(bool placed, const ProjectManagerHost::Session &session, const ProjectManagerHost::OpenWindow &open)
{
    if (!placed)
        return;
    const std::optional<std::filesystem::path> project = session.project();
    if (!project)
        return;
    open(ProjectWindowTarget{standardProjectPath(*project)});
}

} // namespace

ProjectManagerAction ProjectManagerHost::action(Session session, OpenWindow open)
{
    ProjectManagerAction action;
    action.run = [session, open](const std::optional<std::string> &request) {
        openAfter(session.ask(request), session, open);
    };
    action.stage = [session, open](const std::optional<SetupPart> &part) {
        openAfter(session.askStage(part), session, open);
    };
    return action;
}

ProjectManagerHost::Session ProjectManagerHost::of(QPointer<AppModel> session)
{
    return {[session](const std::optional<std::string> &request) {
                return session && session->askProjectManager(request) != nullptr;
            },
            [session](const std::optional<SetupPart> &part) {
                return session && session->askProjectManager(part) != nullptr;
            },
            [session]() -> std::optional<std::filesystem::path> {
                if (!session)
                    return std::nullopt;
                return session->project();
            }};
}

ProjectManagerHost::OpenWindow ProjectManagerHost::through(QPointer<SceneRegistry> scenes)
{
    return [scenes](const ProjectWindowTarget &target) {
        // Until the project-manager window exists the request is placed
        // and no window opens.
        if (scenes && scenes->scene(projectManagerScene))
            scenes->open(projectManagerScene, windowValue(target));
    };
}

void ProjectManagerHost::install(QWidget *root, AppModel &session, SceneRegistry *scenes)
{
    setProjectManagerAction(root, action(of(&session), through(scenes)));
}

} // namespace quorl
