#pragma once

#include "app/project_window_target.h"
#include "platform/views/scene_registry.h"
#include "window_kit/project_scene_content.h"

namespace quorl {

// A window of one project's own (one per project, keyed by its folder, its
// head drawn inside): `Window` made with the project's session and
// `services`, which learn the registry they are declared in.
template <typename Window>
void declareProjectWindowScene(SceneRegistry &scenes, AppModel &root, const QString &id, const QString &title,
                               typename Window::Services services)
{
    Scene scene;
    scene.id = id;
    scene.title = title;
    scene.kind = SceneKind::windowGroup;
    scene.defaultSize = Window::defaultWindowSize;
    scene.minimumSize = Window::minimumWindowSize;
    scene.style = SceneStyle::hiddenTitleBar;
    services.scenes = &scenes;
    scene.content = projectSceneContent<ProjectWindowTarget>(
        root, &ProjectWindowTarget::path,
        [services](AppModel &session, const ProjectWindowTarget &, QWidget *parent) -> QWidget * {
            return new Window(session, services, parent);
        });
    scenes.declare(std::move(scene));
}

} // namespace quorl
