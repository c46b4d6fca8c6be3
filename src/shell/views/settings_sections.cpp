#include "shell/views/settings_sections.h"

#include "shell/views/settings_agents.h"
#include "shell/views/settings_context.h"
#include "shell/views/settings_general.h"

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
    case SettingsSection::addOns:
    case SettingsSection::storage:
    case SettingsSection::debug:
    case SettingsSection::about:
        break;
    }
    return nullptr;
}

} // namespace quorl
