#pragma once

#include "core/time/date.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <string>

class QPushButton;
class QVBoxLayout;

namespace quorl {

class SettingsSwitch;
class UpdateController;

// The About section's "Updates" group over the update checker: the state,
// the last check, the automatic switch and the button that checks now or
// installs a waiting update. Redrawn whenever the checker changes.
class SettingsUpdatesGroup final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsUpdatesGroup(UpdateController &updates, QWidget *parent = nullptr);

    // Medium date and short time in the person's locale.
    static QString lastCheckText(const std::optional<Date> &lastCheck);
    // What the group says the build does: the feed and its schedule, or,
    // for a build that cannot update itself, that it does not check.
    static QString explainer(bool disabled, const std::string &feedHost);

    QPushButton *checkButton() const { return m_check; }
    SettingsSwitch *automaticSwitch() const { return m_automatic; }

private:
    void rebuild();

    QPointer<UpdateController> m_updates;
    QVBoxLayout *m_column;
    QWidget *m_group = nullptr;
    QPushButton *m_check = nullptr;
    SettingsSwitch *m_automatic = nullptr;
};

} // namespace quorl
