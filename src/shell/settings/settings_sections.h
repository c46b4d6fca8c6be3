#pragma once

#include "shell/settings/settings_section.h"

#include <QString>
#include <QUrl>

#include <functional>

class QSettings;
class QWidget;

namespace quorl {

class AppModel;
class Appearance;
class FileReveal;
class RegistryLibrary;
class UpdateController;

// What the settings sections edit and call beyond the application model.
// Each part is absent where the program has none; a section that needs an
// absent part leaves the rows it would drive out.
struct SettingsSectionServices {
    Appearance *appearance = nullptr;
    // The registry library with its sign-in, made on first use.
    std::function<RegistryLibrary *()> registryLibrary;
    UpdateController *updates = nullptr;
    // Opens a window by its scene's identifier.
    std::function<void(const QString &sceneId)> openScene;
    // Opens a folder in the file manager.
    std::function<void(const QUrl &folder)> openFolder;
    // Opens a web page the way the desktop opens links.
    std::function<void(const QUrl &link)> openLink;
    FileReveal *reveal = nullptr;
};

// The view of one section, or none for a section that has no view yet.
QWidget *makeSettingsSection(SettingsSection section, AppModel &root, const SettingsSectionServices &services,
                             QWidget *parent);

} // namespace quorl
