#pragma once

#include <QPointer>
#include <QTimeZone>
#include <QUuid>
#include <QWidget>

#include <optional>

class QSplitter;
class QStackedLayout;

namespace quorl {

class AppModel;
class ConversationSidebar;
class ConversationView;
class SceneRegistry;
struct ConversationViewServices;

// The workspace's conversations page: the toolbar across the top, then the
// conversation list at the left of a movable divider and the selected
// conversation at its right, or, with none selected, an invitation to
// start one. Every selection gets a view of its own, so nothing of the
// last conversation's view state carries over to the next.
class ConversationsSection final : public QWidget {
    Q_OBJECT

public:
    static constexpr int sidebarMinimum = 200;
    static constexpr int sidebarIdeal = 240;
    static constexpr int sidebarMaximum = 320;

    ConversationsSection(AppModel &model, const ConversationViewServices &services, SceneRegistry &scenes,
                         QTimeZone zone = QTimeZone::systemTimeZone(), QWidget *parent = nullptr);
    ~ConversationsSection() override;

    QSplitter *splitter() const { return m_split; }
    QWidget *sidebar() const { return m_sidebar; }
    // The view of the selected conversation; none while nothing is selected.
    ConversationView *conversationView() const { return m_view; }
    QWidget *emptyState() const { return m_empty; }

private:
    void showSelection();
    QWidget *makeEmptyState();

    QPointer<AppModel> m_model;
    const ConversationViewServices &m_services;
    QSplitter *m_split;
    QWidget *m_sidebar;
    QWidget *m_detail;
    QStackedLayout *m_detailStack;
    QWidget *m_empty = nullptr;
    ConversationView *m_view = nullptr;
    std::optional<QUuid> m_shownID;
    bool m_shownWithProject = false;
};

} // namespace quorl
