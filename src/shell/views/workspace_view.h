#pragma once

#include "core/workspace_section.h"
#include "core/json_value.h"
#include "shell/views/hosted_views.h"

#include <QPointer>
#include <QSize>
#include <QTimeZone>
#include <QWidget>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace quorl {

class AppModel;
class ConversationGitReads;
class ConversationsSection;
class ProjectManagerDock;
class SceneRegistry;
class WorkspaceCatalogModel;
class WorkspaceHeader;
class WorkspaceStatusBar;
struct ConversationViewServices;

// The whole content of a project window: the header, the mode banners the
// project's settings ask for, the session's issue, the files that could
// not be read, the page of the selected section and the status bar. It
// owns the project's catalog and keeps it fresh: on coming on screen, when
// the folder or the workspace revision changes, when the application
// becomes active and when the person leaves for any section but the
// conversations.
class WorkspaceView final : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize minimumViewSize{1100, 650};
    static constexpr const char *galleryKey = "nativePreviewGallery";
    static constexpr const char *trialKey = "nativeLifecycleTrial";
    static constexpr const char *galleryBanner =
        "Workspace gallery · sample content and lifecycle states · no agents running";
    static constexpr const char *trialBanner = "Epic workflow trial · draft edits are real · completed epic and run "
                                               "history are labelled samples · no agents running";
    static constexpr const char *pageMissing = "This page is not available yet.";

    // `git` reads the project's uncommitted files for the catalog.
    WorkspaceView(AppModel &model, const ConversationViewServices &services, SceneRegistry &scenes,
                  const ConversationGitReads &git, QTimeZone zone = QTimeZone::systemTimeZone(),
                  QWidget *parent = nullptr);
    ~WorkspaceView() override;

    // A banner shows only for the JSON boolean true under its key.
    static bool bannerShown(const std::map<std::string, JSONValue> &settings, std::string_view key);
    static std::string unreadableTitle(std::size_t count);

    WorkspaceCatalogModel &catalog() const { return *m_catalog; }
    WorkspaceHeader *header() const { return m_header; }
    WorkspaceStatusBar *statusBar() const { return m_statusBar; }
    // The page of the selected section as it is shown now.
    QWidget *page() const { return m_page; }
    ConversationsSection *conversations() const;
    ProjectManagerDock *projectManagerDock() const { return m_dock; }
    // Pages for the sections the lifecycle pages draw; the page shown now
    // is made again when the maker has one for its section.
    void setSectionPages(WorkspacePageMaker pages);
    // How many catalog loads the view started.
    int catalogLoads() const { return m_catalogLoads; }

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void installProjectManagerAction();
    void followModel();
    void refreshFrame();
    void showPage();
    QWidget *makePage(WorkspaceSection section);
    QWidget *openProjectPrompt();
    void reloadCatalog();
    void sectionChanged(WorkspaceSection section);
    std::string catalogKey() const;

    QPointer<AppModel> m_model;
    const ConversationViewServices &m_services;
    SceneRegistry &m_scenes;
    QTimeZone m_zone;
    WorkspaceCatalogModel *m_catalog;
    WorkspaceHeader *m_header;
    QWidget *m_galleryBanner;
    QWidget *m_trialBanner;
    QWidget *m_issueLine;
    QLabel *m_issueText;
    QWidget *m_unreadable;
    QLabel *m_unreadableTitle;
    QLabel *m_unreadableList;
    QVBoxLayout *m_main;
    QWidget *m_page = nullptr;
    WorkspaceStatusBar *m_statusBar;
    WorkspacePageMaker m_sectionPages;
    ProjectManagerDock *m_dock = nullptr;

    bool m_shownOnce = false;
    std::optional<WorkspaceSection> m_section;
    std::optional<WorkspaceSection> m_pageSection;
    bool m_pageWithProject = false;
    std::string m_loadedKey;
    int m_catalogLoads = 0;
};

} // namespace quorl
