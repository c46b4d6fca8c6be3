#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QComboBox;

namespace quorl {

class AppModel;
class Appearance;
struct AppSettings;
class SettingsSwitch;

// The General section: the appearance, the attention announcements and the
// tray list, and the floating project panel's place and screen. Every
// control writes through the model at once; the section keeps no copy.
class SettingsGeneral final : public QWidget {
    Q_OBJECT
public:
    struct Desktop {
        bool hasTray = true;
        bool wayland = false;
    };

    // Without an appearance the Appearance group is left out.
    SettingsGeneral(AppModel &root, Appearance *appearance, QStringList displays, Desktop desktop,
                    QWidget *parent = nullptr);

    // The Display picker's entries: "Main display" (no value), each screen,
    // and a stored screen that is not attached, "(not connected)".
    struct DisplayEntry {
        QString label;
        std::optional<std::string> value;
        bool operator==(const DisplayEntry &) const = default;
    };
    static std::vector<DisplayEntry> displayEntries(const QStringList &displays,
                                                    const std::optional<std::string> &stored);
    static QStringList attachedDisplays();

    void setDisplays(QStringList displays);

    SettingsSwitch *notifySwitch() const { return m_notify; }
    SettingsSwitch *menuBarSwitch() const { return m_menuBar; }
    SettingsSwitch *panelSwitch() const { return m_panel; }
    QComboBox *positionPicker() const { return m_position; }
    QComboBox *displayPicker() const { return m_display; }

private:
    void showSettings();
    void change(const std::function<void(AppSettings &)> &edit);

    AppModel &m_root;
    QStringList m_displays;
    SettingsSwitch *m_notify;
    SettingsSwitch *m_menuBar;
    SettingsSwitch *m_panel;
    QComboBox *m_position;
    QComboBox *m_display;
    bool m_showing = false;
};

} // namespace quorl
