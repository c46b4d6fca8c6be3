#pragma once

#include "shell/settings/settings_sections.h"

namespace quorl {

class AppModel;
class SceneRegistry;

// The one settings window, "app-settings", over the root model.
void declareSettingsScene(SceneRegistry &scenes, AppModel &root, bool registryHasTestAPI,
                          SettingsSectionServices services);

} // namespace quorl
