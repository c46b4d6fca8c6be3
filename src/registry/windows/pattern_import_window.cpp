#include "registry/windows/pattern_import_window.h"

#include "app/project_window_target.h"
#include "platform/views/scene_registry.h"
#include "registry/windows/registry_browser.h"
#include "window_kit/project_scene_content.h"

namespace quorl {

void declarePatternImportScene(SceneRegistry &scenes, AppModel &root,
                               std::function<RegistryReview::Services()> services)
{
    Scene scene;
    scene.id = patternImportSceneId;
    scene.title = QStringLiteral("Import Patterns");
    scene.kind = SceneKind::windowGroup;
    scene.defaultSize = patternImportWindowSize;
    scene.minimumSize = QSize(720, 520);
    scene.style = SceneStyle::hiddenTitleBar;
    scene.content = projectSceneContent<ProjectWindowTarget>(
        root, &ProjectWindowTarget::path,
        [services](AppModel &session, const ProjectWindowTarget &target, QWidget *parent) -> QWidget * {
            return new RegistryBrowser(session, target.path, services(), parent);
        });
    scenes.declare(std::move(scene));
}

} // namespace quorl
