#pragma once

#include "core/json/json_value.h"
#include "core/workspace_section.h"
#include "registry/registry_pattern.h"
#include "window_kit/hosted_views.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QSize>
#include <QTimeZone>
#include <QWidget>

#include <filesystem>
#include <map>
#include <memory>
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
class FileEventSource;
class LifecycleOverviewModel;
class LifecyclePeekDim;
class LifecyclePeekDimming;
class LifecyclePeekHost;
class ProjectManagerDock;
class RegistryLibrary;
class ShownReload;
class WorkspaceTerminalArea;
class SceneRegistry;
class WorkspaceCatalogModel;
class WorkspaceHeader;
class WorkspaceStatusBar;
struct ConversationViewServices;

// The whole content of a project window: the header, the mode banners the
// project's settings ask for, the session's issue, the files that could
// not be read, the page of the selected section, the terminal and the
// status bar. It owns the project's catalog and keeps it fresh: on coming
// on screen, when the folder or the workspace revision changes, when the
// application becomes active, when the person leaves for any section but
// the conversations, and as soon as the project folder goes from its path
// or something stands there again, whatever page shows. It owns the project's overview too, re-derived
// every 5 s while the window is shown and after each change of its record,
// and the peek dim its peeks register with.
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
    // The sections whose pages read the record: without it, and with the
    // reason it failed to open, they show that reason instead.
    static bool recordGated(WorkspaceSection section);

    WorkspaceCatalogModel &catalog() const { return *m_catalog; }
    LifecycleOverviewModel &lifecycle() const { return *m_lifecycle; }
    LifecyclePeekDim &peekDim() const { return *m_peekDim; }
    LifecyclePeekDimming *headerDimming() const { return m_headerDimming; }
    LifecyclePeekDimming *statusDimming() const { return m_statusDimming; }
    WorkspaceTerminalArea *terminalArea() const { return m_terminal; }
    WorkspaceHeader *header() const { return m_header; }
    WorkspaceStatusBar *statusBar() const { return m_statusBar; }
    // The page of the selected section as it is shown now.
    QWidget *page() const { return m_page; }
    ConversationsSection *conversations() const;
    ProjectManagerDock *projectManagerDock() const { return m_dock; }
    LifecyclePeekHost *decisionPeek() const;
    // Pages for the sections the lifecycle pages draw; the page shown now
    // is made again when the maker has one for its section.
    void setSectionPages(WorkspacePageMaker pages);
    // The registry library whose copies of linked patterns the catalog counts
    // against, and whose sign-in the status bar shows; the catalog is loaded
    // again whenever its copies change.
    void setRegistryLibrary(RegistryLibrary *library);
    // How many catalog loads the view started.
    int catalogLoads() const { return m_catalogLoads; }
    // How many overview loads the view started.
    int overviewLoads() const { return m_overviewLoads; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void installProjectManagerAction();
    void followModel();
    void refreshFrame();
    void showPage();
    QWidget *makePage(WorkspaceSection section);
    // Whether the page made for `section` should take the keyboard focus:
    // the page it replaces had it, or the section changed with the focus
    // on nothing or on the way to the page.
    bool keyboardLeftFor(WorkspaceSection section, bool newSection) const;
    // Puts the keyboard focus on the first stop of the page just made.
    void enterPage(WorkspaceSection section);
    void focusFirstStop(WorkspaceSection section);
    // The stop the page was entered at lost the focus.
    void entryLeft();
    QWidget *openProjectPrompt();
    void reloadCatalog();
    QCoro::Task<void> catalogLoad();
    // Watches the project folder's entry in its parent, for the folder
    // the catalogue is read from.
    void watchFolder();
    QCoro::Task<void> overviewLoad();
    // The catalog, then the overview.
    void reloadBoth();
    static QCoro::Task<void> catalogThenOverview(QPointer<WorkspaceView> view);
    void overviewChanged();
    std::optional<std::string> gateIssue(WorkspaceSection section) const;
    void placeDimmings();
    void sectionChanged(WorkspaceSection section);
    std::string catalogKey() const;

    QPointer<AppModel> m_model;
    const ConversationViewServices &m_services;
    SceneRegistry &m_scenes;
    QTimeZone m_zone;
    QPointer<RegistryLibrary> m_registry;
    // The copies the latest catalog load counted against.
    std::map<std::string, RegistryPattern> m_countedCopies;
    WorkspaceCatalogModel *m_catalog;
    LifecycleOverviewModel *m_lifecycle;
    LifecyclePeekDim *m_peekDim;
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
    WorkspaceTerminalArea *m_terminal;
    WorkspaceStatusBar *m_statusBar;
    WorkspacePageMaker m_sectionPages;
    ProjectManagerDock *m_dock = nullptr;
    LifecyclePeekHost *m_decisionPeek = nullptr;
    LifecyclePeekDimming *m_headerDimming = nullptr;
    LifecyclePeekDimming *m_statusDimming = nullptr;
    ShownReload *m_overviewReload = nullptr;
    // The stop the keyboard entered the page at, while it keeps the focus.
    QPointer<QWidget> m_entry;

    bool m_shownOnce = false;
    std::optional<WorkspaceSection> m_section;
    std::optional<WorkspaceSection> m_pageSection;
    bool m_pageWithProject = false;
    std::optional<std::string> m_pageIssue;
    // The workspace revision the library pages were made for: they start
    // afresh when the workspace is read again.
    int m_pageRevision = 0;
    std::string m_loadedKey;
    std::optional<std::filesystem::path> m_watchedFolder;
    std::unique_ptr<FileEventSource> m_folderWatch;
    int m_catalogLoads = 0;
    int m_overviewLoads = 0;
};

} // namespace quorl
