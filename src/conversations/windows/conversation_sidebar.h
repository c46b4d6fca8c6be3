#pragma once

#include "core/time/clock.h"

#include <QPointer>
#include <QTimeZone>
#include <QUuid>
#include <QWidget>

#include <vector>

class QLabel;
class QListView;
class QMenu;
class QPushButton;

namespace quorl {

class AppModel;
class ConversationListModel;
class ConversationNavigationState;
class ConversationRow;
class ConversationRuntime;
class SceneRegistry;
class WorkspaceActivityObserver;

// The conversation list at the left of the workspace window: the
// conversations that pass the navigation state, in recency groups, one row
// each; the selection is the model's. It follows the model, the navigation
// state, every conversation's live state, and the clock at least once a
// minute, so rows move from one day's group to the next on their own.
class ConversationSidebar final : public QWidget {
    Q_OBJECT

public:
    ConversationSidebar(AppModel &model, ConversationNavigationState &navigation, SceneRegistry &scenes, Clock &clock,
                        QTimeZone zone = QTimeZone::systemTimeZone(), QWidget *parent = nullptr);
    ~ConversationSidebar() override;

    static constexpr Duration refreshInterval = std::chrono::seconds(60);

    QListView *list() const { return m_list; }
    const ConversationListModel &rows() const { return *m_rows; }
    // The row's context menu: rename, pin or unpin, open in a window, copy
    // the link.
    QMenu *contextMenu(const std::shared_ptr<ConversationRuntime> &runtime);
    // The rename dialog, filled with the current title, open until a button
    // closes it.
    void rename(const std::shared_ptr<ConversationRuntime> &runtime);

private:
    void refresh();
    void scheduleTick();
    void showSelection();
    void passHeader(const QModelIndex &header, const QModelIndex &previous);
    void showMenu(const QPoint &position);

    QPointer<AppModel> m_model;
    ConversationNavigationState &m_navigation;
    SceneRegistry &m_scenes;
    Clock &m_clock;
    QTimeZone m_zone;
    WorkspaceActivityObserver *m_activity;
    ConversationListModel *m_rows;
    ConversationRow *m_delegate;
    QListView *m_list;
    QWidget *m_empty;
    QLabel *m_emptyText;
    QPushButton *m_clearFilters;
    bool m_showingSelection = false;
    TimerHandle m_tick;
};

} // namespace quorl
