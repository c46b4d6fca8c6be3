#pragma once

#include "app/project_window_target.h"
#include "window_kit/hosted_views.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace quorl {

class AppModel;

// A project's workspace in its window: the session's workspace view, the
// window titled with the project's name and registered as the session's
// workspace window, and the session published as the window's project
// session. Each time it appears it connects a selected conversation that
// is not connected yet, when the session shows its conversations.
class ProjectWindowContent final : public QWidget {
    Q_OBJECT

public:
    // The window's least size below its menu bar where the screen holds
    // it; the content scrolls in a window kept smaller.
    static constexpr QSize minimumWindowSize{1100, 650};

    ProjectWindowContent(AppModel &session, const HostedViewContext &context, QWidget *parent = nullptr);

    AppModel *session() const { return m_session; }
    QWidget *view() const { return m_view; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void follow();
    void connectSelected();

    QPointer<AppModel> m_session;
    QWidget *m_view = nullptr;
};

// The window of the "workspace" group for a project path: the project's
// workspace while its session is open, else the placeholder that opens it.
// Whenever the workspace appears it wires the application's windows again
// and makes the session's revealWorkspace bring this window forward.
class ProjectWindow final : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> configure;
        std::function<void(const ProjectWindowTarget &)> openWorkspace;
    };

    ProjectWindow(AppModel &root, ProjectWindowTarget target, const HostedViewContext &context, Actions actions,
                  QWidget *parent = nullptr);

    const ProjectWindowTarget &target() const { return m_target; }
    ProjectWindowContent *content() const { return m_content; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void evaluate();
    void appeared();

    QPointer<AppModel> m_root;
    ProjectWindowTarget m_target;
    const HostedViewContext &m_context;
    Actions m_actions;
    QPointer<AppModel> m_session;
    ProjectWindowContent *m_content = nullptr;
    QWidget *m_placeholder = nullptr;
    bool m_closed = false;
};

} // namespace quorl
