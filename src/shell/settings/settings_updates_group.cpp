#include "shell/settings/settings_updates_group.h"

#include "shell/settings/settings_switch.h"
#include "shell/settings/update_controller.h"
#include "workspace_kit/settings_layout.h"
#include "widgets/buttons/button_looks.h"

#include <QDateTime>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorl {

SettingsUpdatesGroup::SettingsUpdatesGroup(UpdateController &updates, QWidget *parent)
    : QWidget(parent), m_updates(&updates), m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("settingsUpdates"));
    m_column->setContentsMargins(0, 0, 0, 0);
    // The button's own click changes the status inside its handler: redraw
    // after it.
    connect(&updates, &UpdateController::changed, this, &SettingsUpdatesGroup::rebuild, Qt::QueuedConnection);
    rebuild();
}

QString SettingsUpdatesGroup::lastCheckText(const std::optional<Date> &lastCheck)
{
    if (!lastCheck)
        return QStringLiteral("Never");
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(lastCheck->time_since_epoch()).count());
    const QLocale locale;
    return locale.toString(when.date(), QStringLiteral("d MMM yyyy")) + QStringLiteral(", ")
           + locale.toString(when.time(), QStringLiteral("HH:mm"));
}

QString SettingsUpdatesGroup::explainer(bool disabled, const std::string &feedHost)
{
    if (disabled)
        return QStringLiteral("This build does not check for updates.");
    return QStringLiteral("Quorl checks ") + QString::fromStdString(feedHost)
           + QStringLiteral(" every 30 minutes. Downloaded updates install when Quorl quits.");
}

void SettingsUpdatesGroup::rebuild()
{
    if (!m_updates)
        return;
    UpdateController &updates = *m_updates;
    const UpdateStatus &status = updates.status();
    using Kind = UpdateStatus::Kind;
    const bool disabled = status.kind == Kind::disabled;
    const bool busy = status.kind == Kind::checking || status.kind == Kind::downloading;
    delete m_group;
    auto *group = new SettingsGroup(
        QStringLiteral("Updates"), explainer(disabled, updates.feedHost()),
        disabled ? std::optional<QString>(QString::fromStdString(status.detail)) : std::nullopt, this);
    group->addRow(SettingsRow::value(QStringLiteral("Update state"), QString::fromStdString(status.label())));
    group->addRow(SettingsRow::value(QStringLiteral("Last check"), lastCheckText(updates.lastCheck())));
    m_automatic = new SettingsSwitch(QStringLiteral("Automatic"));
    m_automatic->setChecked(updates.installsAutomatically());
    connect(m_automatic, &QAbstractButton::toggled, this, [this](bool on) {
        if (m_updates)
            m_updates->setInstallsAutomatically(on);
    });
    auto *automaticRow = new SettingsRow(QStringLiteral("Install updates automatically"), m_automatic);
    automaticRow->setEnabled(!disabled);
    group->addRow(automaticRow);
    const QString title = busy                          ? QStringLiteral("Checking…")
                          : status.kind == Kind::ready ? QStringLiteral("Relaunch to Update")
                                                       : QStringLiteral("Check for Updates");
    m_check = inVerdictLook(new QPushButton(title));
    m_check->setObjectName(QStringLiteral("checkForUpdates"));
    m_check->setEnabled(!disabled && !busy);
    connect(m_check, &QPushButton::clicked, this, [this] {
        if (m_updates)
            m_updates->checkForUpdates();
    });
    group->addRow(new SettingsRow(QString(), m_check));
    m_column->addWidget(group);
    m_group = group;
}

} // namespace quorl
