#pragma once

#include "app/agents/claude_defaults.h"

#include <QPointer>
#include <QWidget>

class QMenu;

namespace quorl {

class AppModel;
class ConversationRuntime;
class ConversationSettingPill;

// The model or the effort menu of the composer's control row: a pill that
// names the conversation's choice or the default it stands for, and a menu
// of the choices. Both are disabled while a turn or a fork runs.
class ConversationSettingMenu : public QWidget {
    Q_OBJECT

public:
    ~ConversationSettingMenu() override;

    // The Claude settings the defaults are named from; read afresh, off the
    // main thread, each time the menu comes on screen. Setting them drops
    // the reads still running.
    void setDefaults(ClaudeDefaults defaults);
    const ClaudeDefaults &defaults() const { return m_cli; }
    ConversationSettingPill *pill() const { return m_pill; }
    // The menu as it would open now.
    QMenu *menu();

protected:
    ConversationSettingMenu(AppModel &model, ConversationRuntime &runtime, const QString &icon, QWidget *parent);
    void showEvent(QShowEvent *event) override;
    virtual void fill(QMenu &menu) = 0;
    virtual void refresh() = 0;
    void readDefaults();

    QPointer<AppModel> m_model;
    QPointer<ConversationRuntime> m_runtime;
    ClaudeDefaults m_cli;
    ConversationSettingPill *m_pill;
    QMenu *m_menu;

private:
    void changed();
    void applyRead(int generation, ClaudeDefaults defaults);
    bool m_refreshQueued = false;
    int m_defaultsGeneration = 0;
};

class ConversationModelSetting final : public ConversationSettingMenu {
    Q_OBJECT

public:
    ConversationModelSetting(AppModel &model, ConversationRuntime &runtime, QWidget *parent = nullptr);

protected:
    void fill(QMenu &menu) override;
    void refresh() override;

private:
    std::string m_lastModel;
};

class ConversationEffortSetting final : public ConversationSettingMenu {
    Q_OBJECT

public:
    ConversationEffortSetting(AppModel &model, ConversationRuntime &runtime, QWidget *parent = nullptr);

protected:
    void fill(QMenu &menu) override;
    void refresh() override;
};

} // namespace quorl
