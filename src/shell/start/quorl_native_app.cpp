#include "shell/start/quorl_native_app.h"

#include "app/agents/agent_client.h"
#include "app/app_log.h"
#include "app/conversations/conversation_runtime.h"
#include "app/detached_task.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "app/project_window_target.h"
#include "conversations/conversation_link.h"
#include "conversations/conversation_window_target.h"
#include "core/json/state_json.h"
#include "core/processes/background_work.h"
#include "platform/views/scene_registry.h"
#include "shell/launcher/launcher_window.h"
#include "shell/project_window/project_window.h"
#include "shell/start/single_instance.h"
#include "shell/tray/project_panel_controller.h"
#include "window_kit/project_window_registry.h"

#include <QApplication>
#include <QSessionManager>
#include <QWidget>

#include <filesystem>

namespace quorl {


QuorlNativeApp::QuorlNativeApp(AppModel &root, SceneRegistry &scenes, ProjectWindowRegistry &windows,
                               HostedViewContext context, QObject *parent)
    : QObject(parent), m_root(root), m_scenes(scenes), m_windows(windows), m_context(context)
{
    root.shared().projectWindows = &windows;
    declareWorkspace();
}

QuorlNativeApp::~QuorlNativeApp()
{
    AppShared &shared = m_root.shared();
    if (shared.projectWindows == &m_windows)
        shared.projectWindows = nullptr;
    shared.openProjectWindow = nullptr;
    shared.projectPanel.reset();
    shared.showLauncher = nullptr;
    shared.closeLauncher = nullptr;
}

void QuorlNativeApp::declareWorkspace()
{
    Scene scene;
    scene.id = workspaceScene;
    scene.title = QStringLiteral("Quorl");
    scene.kind = SceneKind::windowGroup;
    scene.defaultSize = workspaceSize;
    scene.style = SceneStyle::hiddenTitleBar;
    scene.content = [this](const std::optional<WindowValue> &value) -> QWidget * {
        if (value && value->value.canConvert<ProjectWindowTarget>()) {
            ProjectWindow::Actions actions{[this] { configureWindows(); },
                                           [this](const ProjectWindowTarget &target) { openWorkspace(target); }};
            return new ProjectWindow(m_root, value->value.value<ProjectWindowTarget>(), m_context, actions);
        }
        return new LauncherWindow(m_root, m_context,
                                  {[this] { configureWindows(); }, [this] { return openRestoredWindows(); }});
    };
    m_scenes.declare(std::move(scene));
}

void QuorlNativeApp::start()
{
    openWorkspace(std::nullopt);
}

void QuorlNativeApp::openWorkspace(const std::optional<ProjectWindowTarget> &target)
{
    if (target)
        m_scenes.open(workspaceScene, windowValue(*target));
    else
        m_scenes.open(workspaceScene);
}

void QuorlNativeApp::configureWindows()
{
    m_delegate.model = &m_root;
    const auto showLauncher = [this] { openWorkspace(std::nullopt); };
    m_delegate.showRecentProjects = showLauncher;
    m_root.shared().showLauncher = showLauncher;
    m_root.shared().openProjectWindow = [this](const std::filesystem::path &folder, std::optional<WorkspaceSection>) {
        openWorkspace(ProjectWindowTarget{standardProjectPath(folder)});
    };
    if (!m_root.shared().projectPanel)
        m_root.shared().projectPanel = std::make_unique<ProjectPanelController>(m_root);
}

bool QuorlNativeApp::openRestoredWindows()
{
    bool kept = false;
    for (const auto &session : m_root.shared().sessions()) {
        if (session->windowCount() != 0)
            continue;
        kept = true;
        if (const auto &project = session->project())
            openWorkspace(ProjectWindowTarget{standardProjectPath(*project)});
    }
    // The links of the first start open only once the last run's windows
    // are back: the window a link opens comes in front of them, with its
    // project's window behind it, and is not taken for that project's
    // window, which would then stay closed.
    if (!m_delegate.openLink())
        m_delegate.setOpenLink([this](const QUrl &url) { openLink(url); });
    return kept;
}

void QuorlNativeApp::openLink(const QUrl &url)
{
    const std::string text = url.toString(QUrl::FullyEncoded).toStdString();
    if (ConversationLink::patternID(text)) {
        AppModel *target = m_windows.session(QApplication::activeWindow());
        if (!target && !m_root.shared().sessions().empty())
            target = m_root.shared().sessions().front().get();
        if (!target || !target->project()) {
            m_root.setIssue(std::string(openProjectFirst));
            openWorkspace(std::nullopt);
            return;
        }
        // Finding the project's pattern linked to the id reads and parses
        // the whole library, which a large one makes long: it is read off
        // the main thread, and the window, open meanwhile, shows the
        // review once it is found.
        deliverFromBackground<RegistryReviewTarget>(
            *target,
            [project = *target->project(), id = *ConversationLink::patternID(text)] {
                return RegistryReviewTarget::forInstallLink(project, id);
            },
            [target](RegistryReviewTarget found) { target->setInstallTarget(std::move(found)); });
        openWorkspace(ProjectWindowTarget{standardProjectPath(*target->project())});
        return;
    }
    const auto id = ConversationLink::conversationID(text);
    const auto runtime = id ? m_root.runtime(*id) : nullptr;
    if (!runtime) {
        m_root.setIssue(std::string(noConversation));
        sayInProjectWindow(noConversation);
        return;
    }
    m_scenes.open(QStringLiteral("conversation"), windowValue(ConversationWindowTarget{*id, false, std::nullopt}));
    m_root.log().record("Opened the conversation " + uppercaseUUID(*id) + " from a link", LogCategory::app);
    if (!runtime->entries().empty())
        return;
    QPointer<AppModel> root(&m_root);
    std::weak_ptr<ConversationRuntime> weak = runtime;
    startDetached([](QPointer<AppModel> root, std::weak_ptr<ConversationRuntime> weak) -> QCoro::Task<void> {
        if (const auto runtime = weak.lock(); root && runtime)
            co_await root->services().agentClient.refresh(*root, *runtime, false);
    }(root, weak), m_root.sharedLog());
}

bool QuorlNativeApp::requestQuit()
{
    if (m_quitting)
        return false;
    m_quitting = true;
    const bool quit = m_delegate.shouldTerminate();
    m_quitting = false;
    if (!quit)
        return false;
    m_root.shared().terminating = true;
    if (endRun)
        endRun();
    return true;
}

void QuorlNativeApp::lastWindowClosed()
{
    if (m_root.shared().terminating || !windows().empty())
        return;
    if (!requestQuit())
        openWorkspace(std::nullopt);
}

void QuorlNativeApp::commitData(QSessionManager &manager)
{
    if (!manager.allowsInteraction()) {
        // Nobody can be asked: what can be kept is kept.
        m_root.saveConversationDrafts();
        return;
    }
    const bool quit = m_delegate.shouldTerminate();
    manager.release();
    if (!quit)
        manager.cancel();
    else
        m_root.shared().terminating = true;
}

void QuorlNativeApp::receive(const InstanceRequest &request)
{
    std::vector<QUrl> links;
    for (const std::string &url : request.urls)
        links.emplace_back(QString::fromStdString(url));
    if (request.project) {
        // Before the first window has wired the hooks, the session is only
        // opened: the first launcher opens a window for it with the rest.
        if (m_root.shared().openProjectWindow)
            m_root.showProject(*request.project, std::nullopt);
        else
            m_root.openSession(*request.project);
        if (!m_root.session(*request.project) && m_root.issue())
            sayInFront(*m_root.issue());
    }
    m_delegate.openURLs(links);
    if (links.empty() && !request.project)
        m_delegate.reopen(windows());
}

QWidget *QuorlNativeApp::frontWindow(bool launcherToo) const
{
    // The active window while it shows (a sheet stands for the window it
    // belongs to), else the first one showing of those a sentence can be
    // said in.
    const auto sayable = [launcherToo](QWidget *window) {
        return qobject_cast<ProjectWindow *>(window) || (launcherToo && qobject_cast<LauncherWindow *>(window));
    };
    QWidget *front = QApplication::activeWindow();
    if (front && !front->isVisible())
        front = nullptr;
    while (front && !sayable(front))
        front = front->parentWidget() ? front->parentWidget()->window() : nullptr;
    if (!front)
        for (QWidget *window : windows())
            if (window->isVisible() && !window->isMinimized() && sayable(window))
                return window;
    return front;
}

bool QuorlNativeApp::saidInProjectWindow(QWidget *front, const std::string &sentence)
{
    auto *project = qobject_cast<ProjectWindow *>(front ? front->window() : nullptr);
    AppModel *session = project && project->content() ? project->content()->session() : nullptr;
    if (!session)
        return false;
    session->setIssue(sentence);
    m_delegate.reopen({project});
    return true;
}

void QuorlNativeApp::sayInFront(const std::string &sentence)
{
    if (saidInProjectWindow(frontWindow(true), sentence))
        return;
    // The launcher shows the root's issue, which the refusal has set.
    if (auto *launcher = qobject_cast<QWidget *>(m_root.shared().launcherWindow.data()))
        m_delegate.reopen({launcher});
    else
        openWorkspace(std::nullopt);
}

void QuorlNativeApp::sayInProjectWindow(const std::string &sentence)
{
    // The root's issue shows only in the launcher, which the first start
    // closes once it has restored the project windows: without this the
    // refusal would be said nowhere the person looks, and the link would
    // seem to do nothing. With no project window showing, nothing opens.
    saidInProjectWindow(frontWindow(false), sentence);
}

std::vector<QWidget *> QuorlNativeApp::windows() const
{
    std::vector<QWidget *> result;
    // Only the person's own windows count: a floating tool such as the
    // project panel opens nothing and carries no menu, so a Quorl left with
    // it alone could be neither used nor quit.
    const auto ownWindow = [](const QWidget *widget) {
        switch (widget->windowType()) {
        case Qt::Tool:
        case Qt::Popup:
        case Qt::ToolTip:
        case Qt::SplashScreen:
        case Qt::Desktop:
            return false;
        default:
            return widget->isWindow();
        }
    };
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (ownWindow(widget) && !widget->isHidden())
            result.push_back(widget);
    return result;
}

} // namespace quorl
