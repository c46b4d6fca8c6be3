#pragma once

#include "lifecycle/engine/lifecycle_loader.h"
#include "lifecycle/engine/snapshot/retro_rows.h"
#include "lifecycle/models/work_route.h"
#include "platform/views/project_manager_action.h"

#include <QPointer>
#include <QSize>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QAbstractButton;
class QVBoxLayout;

namespace quorl {

class AppModel;
class ConversationRuntime;
class EmbeddedConversation;
class LifecycleOverviewModel;
class SceneRegistry;
class ShownReload;
class WorkBoardModel;
struct ConversationViewServices;

// The project manager's own window of one project: its conversation, the
// retros of every ready epic and the project's housekeeping, one section at
// a time beside a narrow sidebar. It writes nothing to the record: it asks
// the project manager, runs the housekeeping review and opens an epic's
// work window at its retro. It follows the work route's project-manager
// request once, when the request names its project.
class ProjectManagerWindow final : public QWidget {
    Q_OBJECT
public:
    static const char *const scene;
    static constexpr QSize minimumWindowSize{900, 560};
    static constexpr QSize defaultWindowSize{1180, 760};
    static constexpr double sidebarWidth = 220;
    static constexpr double panePadding = 19.2;
    static constexpr const char *reviewHelp
        = "Run Quorl's housekeeping checks, then ask the project manager: Run the housekeeping checks: Quorl's own "
          "findings are in Housekeeping; resolve what you can and report the rest.";

    struct Services {
        // Embeds the conversation; without them the pane offers "Open" only.
        const ConversationViewServices *conversations = nullptr;
        // Opens an epic's work window for a retro; null opens none.
        SceneRegistry *scenes = nullptr;
    };

    ProjectManagerWindow(AppModel &model, Services services, QWidget *parent = nullptr);
    ~ProjectManagerWindow() override;

    // The written report cards not yet ticked off.
    static int retrosToGoThrough(const std::vector<RetroRow> &rows);

    ProjectManagerSection section() const { return m_section; }
    void setSection(ProjectManagerSection section);
    // Takes a route naming this project's standardised folder, once.
    void follow(const std::optional<ProjectManagerRoute> &route);
    // A retro's row: the epic's work window at its Retro pane.
    void open(const RetroRow &row);
    // The action every project-manager command inside the window uses.
    ProjectManagerAction ask();
    // Awaits the housekeeping review through the window's ask.
    void review();

    WorkBoardModel &board() const { return *m_board; }
    LifecycleOverviewModel &lifecycle() const { return *m_lifecycle; }
    std::vector<RetroRow> retroRows() const;
    // The sidebar's entry of a section.
    QAbstractButton *entry(ProjectManagerSection section) const;
    QWidget *pane() const { return m_pane; }
    // Null unless the conversation shows.
    EmbeddedConversation *conversation() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void keepCurrent();
    void evaluate();
    void rebuildSidebar();
    void rebuildPane();
    QWidget *conversationPane(const std::shared_ptr<ConversationRuntime> &runtime);
    QWidget *retrosPane();
    QWidget *housekeepingPane();

    QPointer<AppModel> m_model;
    Services m_services;
    std::unique_ptr<WorkBoardModel> m_board;
    std::unique_ptr<LifecycleOverviewModel> m_lifecycle;
    ShownReload *m_overviewReload = nullptr;
    ProjectManagerSection m_section = ProjectManagerSection::conversation;
    QWidget *m_sidebar = nullptr;
    QVBoxLayout *m_sidebarColumn = nullptr;
    QVBoxLayout *m_paneHolder = nullptr;
    QPointer<QWidget> m_pane;
    QPointer<QWidget> m_conversation;
    std::vector<QAbstractButton *> m_entries;
    // What the pane was built from, so a change of the session that leaves
    // it as it was keeps it (and the conversation's view) in place.
    std::optional<ProjectManagerSection> m_paneSection;
    std::weak_ptr<ConversationRuntime> m_paneRuntime;
    bool m_paneHadRuntime = false;
    LoadingDrawn m_retrosDrawn;
    LoadingDrawn m_housekeepingDrawn;
    // What the sidebar was built from.
    std::optional<std::vector<int>> m_sidebarKey;
    ConversationRuntime *m_watchedRuntime = nullptr;
    QPointer<QObject> m_runtimeWatch;
};

// Declares the "project-manager" window group: one window per project.
void declareProjectManagerScene(SceneRegistry &scenes, AppModel &root, ProjectManagerWindow::Services services);

} // namespace quorl
