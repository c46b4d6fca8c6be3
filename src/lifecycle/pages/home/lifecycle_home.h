#pragma once

#include "core/workspace_section.h"
#include "governance/governance_item.h"
#include "lifecycle/engine/snapshot/lifecycle_overview.h"
#include "workspace_kit/workspace_catalog_page.h"

#include <QPointer>
#include <QWidget>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class QBoxLayout;
class QVBoxLayout;

namespace quorl {

class AppModel;
class BrowserCatalog;
class LifecycleOverviewModel;
class SceneRegistry;
class ShowOpener;

// The Home section of a project window: what is going on, what needs the
// person, the coverage of the project's files and the open housekeeping,
// read from the overview the window keeps current. It acts only by
// switching pages, opening a decision in the peek, opening the project
// manager's window and asking the project manager; while it is shown it
// keeps the project's coverage scan current for the window's patterns and
// principles.
class LifecycleHome final : public QWidget, public WorkspaceCatalogPage {
    Q_OBJECT
public:
    static constexpr double breakpoint = 900;
    static constexpr double maximumWidth = 1382.4;
    static constexpr double padding = 28.8;
    static constexpr double columnSpacing = 38.4;
    static constexpr double stackSpacing = 28.8;
    static constexpr int housekeepingRows = 3;
    static constexpr const char *reviewRequest
        = "Review the project: is every input still valid, and what do the checks find?";

    // What the page opens besides its own session; each may be null: no
    // scenes offers no "All", no opener draws no place lines.
    struct Hosts {
        SceneRegistry *scenes = nullptr;
        ShowOpener *shows = nullptr;
        BrowserCatalog *browsers = nullptr;
    };

    LifecycleHome(AppModel &model, LifecycleOverviewModel &lifecycle, Hosts hosts, QWidget *parent = nullptr);
    ~LifecycleHome() override;

    // The columns stand side by side from this width of the content on.
    static bool sideBySide(double width);
    // "2 · 1 soon": the rows that matter now, then those that can wait.
    static std::string needsYouCount(const std::vector<NeedsYouRow> &rows);
    static WorkspaceSection page(GoingOn::State state);

    // Opens what a "Needs you" row stands for: its Planning item, the item
    // an investigation is about, or the decision in the peek.
    void open(const NeedsYouRow &row);
    // The project manager's window at Housekeeping.
    void openHousekeeping();
    void showCatalog(const WorkspaceSnapshot &snapshot) override;

    // What the page shows now, for its tests.
    std::optional<QString> shownIssue() const;
    bool showsSideBySide() const { return m_sideBySide; }
    bool offersAll() const;
    // The key the coverage scan was last ensured for.
    const std::optional<std::string> &ensuredKey() const { return m_ensuredKey; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<std::string> issue() const;
    void followModel();
    void published();
    void rebuild();
    void placeColumns();
    void keepCoverageCurrent();
    QWidget *leftColumn();
    void dropCoverage();
    QWidget *rightColumn();

    QPointer<AppModel> m_model;
    QPointer<LifecycleOverviewModel> m_lifecycle;
    Hosts m_hosts;
    std::vector<GovernanceItem> m_items;
    std::optional<std::string> m_ensuredKey;
    // What the content was last built for, so a change elsewhere in the
    // session does not rebuild it.
    std::optional<std::string> m_builtIssue;
    std::optional<std::filesystem::path> m_builtProject;
    std::optional<LifecycleOverview> m_builtOverview;
    bool m_built = false;
    bool m_sideBySide = false;
    QVBoxLayout *m_body = nullptr;
    QWidget *m_content = nullptr;
    QWidget *m_columns = nullptr;
    QBoxLayout *m_columnsLayout = nullptr;
    QPointer<QWidget> m_coverage;
    std::optional<std::filesystem::path> m_coverageProject;
};

} // namespace quorl
