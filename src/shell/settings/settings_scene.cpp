#include "shell/settings/settings_scene.h"

#include "platform/views/scene_registry.h"
#include "shell/settings/native_settings_view.h"

namespace quorl {

void declareSettingsScene(SceneRegistry &scenes, AppModel &root, bool registryHasTestAPI,
                          SettingsSectionServices services)
{
    Scene scene;
    scene.id = QStringLiteral("app-settings");
    scene.title = QStringLiteral("Settings");
    scene.kind = SceneKind::singleWindow;
    scene.defaultSize = NativeSettingsView::defaultWindowSize;
    scene.minimumSize = NativeSettingsView::minimumWindowSize;
    scene.style = SceneStyle::hiddenTitleBar;
    scene.content = [&root, registryHasTestAPI, services](const std::optional<WindowValue> &) -> QWidget * {
        NativeSettingsView::Services view;
        view.registryHasTestAPI = registryHasTestAPI;
        view.makeSection = [&root, services](SettingsSection section, QWidget *parent) {
            return makeSettingsSection(section, root, services, parent);
        };
        return new NativeSettingsView(root, std::move(view));
    };
    scenes.declare(std::move(scene));
}

} // namespace quorl
