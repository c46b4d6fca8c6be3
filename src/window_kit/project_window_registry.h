#pragma once

#include "app/project_window_target.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

class QWidget;

namespace quorl {

class AppModel;

// Which session each project window belongs to. It keeps every session's
// window count, remembers the frame of a session's workspace window and
// puts it back on the first workspace window the session shows in a run,
// and decides what closing a project's last window does: the session closes
// at once, or the person is asked first while agents still work. It watches
// each registered window's Close, Move and Resize. Main thread only.
class ProjectWindowRegistry final : public QObject {
    Q_OBJECT

public:
    // Shows the close prompt over the window and calls `done` with whether
    // the person chose to stop the agents and close.
    using Prompt = std::function<void(QWidget *window, const ClosePrompt &prompt, std::function<void(bool stop)> done)>;

    static constexpr const char *keepOpenButton = "Keep it open";
    static constexpr const char *stopAndCloseButton = "Stop agents and close";

    // Without a prompt the standard window-modal alert is shown.
    explicit ProjectWindowRegistry(Prompt prompt = {}, QObject *parent = nullptr);
    ~ProjectWindowRegistry() override;

    // Adds the window, or refreshes its session; a window keeps the
    // workspace flag it was first registered with.
    void registerWindow(QWidget *window, AppModel &session, bool workspace);
    AppModel *session(const QWidget *window) const;
    std::vector<QWidget *> windows(const AppModel &session) const;

    // The name the close prompt gives the session's project.
    static std::string displayName(const AppModel &session);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Entry {
        QPointer<QWidget> window;
        QPointer<AppModel> session;
        bool workspace = false;
    };

    void recount();
    bool shouldClose(QWidget *window);
    void willClose(QWidget *window);
    void frameChanged(QWidget *window);
    void closeSessionOf(AppModel &session);
    void saveSoon(AppModel &session);

    Prompt m_prompt;
    std::map<const QWidget *, Entry> m_entries;
    std::set<const AppModel *> m_framesApplied;
    std::vector<QPointer<AppModel>> m_pendingSaves;
    // Windows whose close was confirmed through the prompt.
    std::set<const QWidget *> m_confirmed;
};

} // namespace quorl
