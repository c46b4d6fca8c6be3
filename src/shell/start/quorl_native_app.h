#pragma once

#include "window_kit/app_delegate.h"
#include "window_kit/hosted_views.h"

#include <QCoreApplication>
#include <QObject>
#include <QSize>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSessionManager;

namespace quorl {

class AppModel;
class ProjectWindowRegistry;
class SceneRegistry;
struct InstanceRequest;
struct ProjectWindowTarget;

// The application's windows over its root model: the "workspace" group
// (a project's window for a project path, the recent-projects launcher
// without one), the hooks through which the model opens windows, the link
// handler and the quit guard. Windows of start-up are opened here by the
// first launcher, never by the model.
class QuorlNativeApp final : public QObject {
    Q_OBJECT

public:
    static inline const QString workspaceScene = QStringLiteral("workspace");
    static constexpr QSize workspaceSize{1180, 820};
    static constexpr const char *noConversation = "This link does not identify a conversation saved in Quorl.";
    static constexpr const char *openProjectFirst =
        "Open a project, then use the website's Install button again to add the pattern to it.";

    QuorlNativeApp(AppModel &root, SceneRegistry &scenes, ProjectWindowRegistry &windows,
                   HostedViewContext context, QObject *parent = nullptr);
    ~QuorlNativeApp() override;

    AppDelegate &delegate() { return m_delegate; }
    // What ends the run once the guard lets the quit happen; the event
    // loop's end unless a test says otherwise.
    std::function<void()> endRun = [] { QCoreApplication::quit(); };

    // Opens the first window, a launcher, which restores the rest.
    void start();
    void configureWindows();
    // Opens a window for each session left without one, then follows the
    // links held for the first window; true when any session was kept.
    bool openRestoredWindows();
    void openLink(const QUrl &url);
    void openWorkspace(const std::optional<ProjectWindowTarget> &target);
    // What a later start handed over: its project opens in its window and
    // its links are followed; without either the windows come forward. A
    // project that cannot be opened is said in the front window, which
    // that start's person is looking at, naming the folder.
    void receive(const InstanceRequest &request);

    // Runs the quit guard and, when it lets the quit happen, ends the
    // event loop; whether the application quits.
    bool requestQuit();
    // The last window closed on a desktop without a tray: nothing would be
    // left to bring the program back, so it quits through the guard, and a
    // refused quit keeps a window open, the launcher.
    void lastWindowClosed();
    // At the end of the desktop session: the guard runs where the session
    // manager lets it ask, and a refusal cancels the end.
    void commitData(QSessionManager &manager);
    // The person's own top-level windows showing, for reopening and the
    // last window's close: floating tools are left out.
    std::vector<QWidget *> windows() const;

private:
    void declareWorkspace();
    // Puts the sentence in the front project window, else in the launcher,
    // opened when none is, and brings that window forward.
    void sayInFront(const std::string &sentence);
    // Puts the sentence in the front project window, else in the first one
    // showing, and brings it forward; with none showing, nothing opens.
    void sayInProjectWindow(const std::string &sentence);
    // The window in front, or else the first showing, that is a project
    // window or, when asked, the launcher.
    QWidget *frontWindow(bool launcherToo) const;
    // Puts the sentence in the project window that `front` is, if it is
    // one, and brings it forward; whether it was.
    bool saidInProjectWindow(QWidget *front, const std::string &sentence);

    AppModel &m_root;
    SceneRegistry &m_scenes;
    ProjectWindowRegistry &m_windows;
    HostedViewContext m_context;
    AppDelegate m_delegate;
    bool m_quitting = false;
};

} // namespace quorl
