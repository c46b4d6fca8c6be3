#include "shell/views/settings_sections.h"

#include "registry/registry_library.h"
#include "shell/views/registry_account_controls.h"
#include "shell/views/settings_about.h"
#include "shell/views/settings_accounts.h"
#include "shell/views/settings_agents.h"
#include "shell/views/settings_context.h"
#include "shell/views/settings_general.h"
#include "shell/views/settings_storage.h"

#include <QGuiApplication>
#include <QSystemTrayIcon>

namespace quorl {

QWidget *makeSettingsSection(SettingsSection section, AppModel &root, const SettingsSectionServices &services,
                             QWidget *parent)
{
    switch (section) {
    case SettingsSection::general:
        return new SettingsGeneral(root, services.appearance, SettingsGeneral::attachedDisplays(),
                                   {QSystemTrayIcon::isSystemTrayAvailable(),
                                    QGuiApplication::platformName().startsWith(QStringLiteral("wayland"))},
                                   parent);
    case SettingsSection::context:
        return new SettingsContext(root, parent);
    case SettingsSection::agents:
        return new SettingsAgents(root, parent);
    case SettingsSection::accounts:
        return new SettingsAccounts(root,
                                    [registryLibrary = services.registryLibrary](QWidget *group) -> QWidget * {
                                        RegistryLibrary *library = registryLibrary ? registryLibrary() : nullptr;
                                        return library ? new RegistryAccountControls(*library, group) : nullptr;
                                    },
                                    parent);
    case SettingsSection::addOns:
    case SettingsSection::storage:
        return new SettingsStorage(root, services.openFolder, parent);
    case SettingsSection::debug:
        if (RegistryLibrary *library = services.registryLibrary ? services.registryLibrary() : nullptr)
            return new SettingsDebug(*library, parent);
        break;
    case SettingsSection::about:
        return new SettingsAbout(root, {services.updates, services.reveal, services.openScene}, parent);
    }
    return nullptr;
}

} // namespace quorl
