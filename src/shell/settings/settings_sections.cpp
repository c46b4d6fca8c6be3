#include "shell/settings/settings_sections.h"

#include "platform/desktop/desktop_entry.h"
#include "registry/registry_library.h"
#include "registry/views/registry_account_controls.h"
#include "shell/settings/settings_about.h"
#include "shell/settings/settings_accounts.h"
#include "shell/settings/settings_add_ons.h"
#include "shell/settings/settings_agents.h"
#include "shell/settings/settings_context.h"
#include "shell/settings/settings_general.h"
#include "shell/settings/settings_storage.h"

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
    case SettingsSection::addOns: {
        SettingsAddOns::Services addOns;
        addOns.openLink = services.openLink;
        // The add-on's program, started on its own; a failure to start it
        // is not reported, as for any application the desktop opens.
        addOns.openAddOn = [](const AddOnState &state) {
            if (state.executable)
                (void)startDetachedWords({QString::fromStdString(state.executable->string())});
        };
        return new SettingsAddOns(root, std::move(addOns), parent);
    }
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
