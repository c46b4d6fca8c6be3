#pragma once

#include "app/agents/claude_accounts_file.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>

class QPushButton;
class QVBoxLayout;

namespace quorl {

class AppModel;
class SettingsGroup;
class SettingsSwitch;

// The Accounts section: the Claude account the CLI is signed in to, the
// further Claude accounts with the switch that moves conversations between
// them at a usage limit, and the pattern registry account. It keeps nothing
// of its own: it is rebuilt from the model whenever the model changes, and
// every button calls one of the model's operations.
class SettingsAccounts final : public QWidget {
    Q_OBJECT
public:
    // The registry group's content; none leaves the group out.
    using RegistryControls = std::function<QWidget *(QWidget *parent)>;

    SettingsAccounts(AppModel &root, RegistryControls registryControls, QWidget *parent = nullptr);

    // An extra slot's line: its account, its trouble, its limit and its
    // conversations, joined by " · ".
    static QString slotLine(AppModel &root, const ClaudeAccountSlot &slot);

    // The buttons now shown, by their title (an extra slot's carry its id:
    // "account-2 Remove").
    QPushButton *button(const QString &name) const;
    SettingsSwitch *switchSwitch() const { return m_switch; }
    SettingsGroup *moreGroup() const { return m_more; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    QPushButton *addButton(const QString &name, const QString &title, QWidget *parent);

    AppModel &m_root;
    RegistryControls m_registryControls;
    QVBoxLayout *m_column;
    SettingsGroup *m_claude = nullptr;
    SettingsGroup *m_more = nullptr;
    QWidget *m_registry = nullptr;
    SettingsSwitch *m_switch = nullptr;
    std::map<QString, QPointer<QPushButton>> m_buttons;
};

} // namespace quorl
