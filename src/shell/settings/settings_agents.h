#pragma once

#include "app/app_settings.h"
#include "shell/settings/agent_defaults_choices.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <vector>

class QComboBox;
class QVBoxLayout;

namespace quorl {

class AppModel;
class SettingsGroup;

// The Agents section: the model, effort and permission mode each role's
// conversations and new conversations start with. Each pick writes the
// role's whole record through the model; the record of all defaults is no
// entry at all. Showing the section reads the Claude CLI's defaults again
// (off the main thread) and loads the model list.
class SettingsAgents final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsAgents(AppModel &root, QWidget *parent = nullptr);

    struct RowPickers {
        QComboBox *model = nullptr;
        QComboBox *effort = nullptr;
        QComboBox *permissions = nullptr;
    };
    RowPickers pickers(ConversationRole role) const;
    SettingsGroup *rolesGroup() const { return m_roles; }
    const ClaudeDefaults &cli() const { return m_sources.cli; }
    // Takes the CLI's defaults read elsewhere (tests give them directly).
    void setCLIDefaults(ClaudeDefaults cli);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    void fitColumns();
    QWidget *scrollViewport() const;
    void pick(ConversationRole role, const std::function<void(AgentDefaults &)> &edit);
    AgentChoiceSources sources() const;
    QWidget *row(const QString &title, ConversationRole role);

    AppModel &m_root;
    QVBoxLayout *m_column;
    AgentChoiceSources m_sources;
    SettingsGroup *m_roles = nullptr;
    SettingsGroup *m_adhoc = nullptr;
    std::map<ConversationRole, RowPickers> m_pickers;
    std::vector<QWidget *> m_headerCells;
    std::optional<AgentChoiceSources> m_shownSources;
    std::optional<std::map<std::string, AgentDefaults>> m_shownAgents;
};

} // namespace quorl
