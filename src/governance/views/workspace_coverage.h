#pragma once

#include "core/time/clock.h"
#include "governance/governance_item.h"
#include "governance/views/coverage_file_panel.h"
#include "widgets/layout/queued_call.h"
#include "workspace_kit/workspace_catalog_page.h"

#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QBoxLayout;
class QLabel;
class QStackedLayout;

class QShortcut;

namespace quorl {

class AppModel;
class CoverageBars;
class CoverageModel;
class CoverageStats;
class CoverageTreemapView;
class ThemedLabel;
struct CoverageScan;

// The Coverage page of a project window: the breadcrumb, legend, scan age
// and Scan button; the last failure; totals, bars and warning tags; the
// treemap below the current folder and the selected file's panel. It scans
// nothing itself: it asks the session's coverage model for a scan of the
// current items whenever it is shown and whenever they change.
class WorkspaceCoverage final : public QWidget, public WorkspaceCatalogPage {
    Q_OBJECT
public:
    enum class MapState { treemap, noFiles, scanning, noProject, notScanned };

    struct Services {
        DocumentOpener &documents;
        std::shared_ptr<FileReveal> reveal;
        CoverageFilePanel::MatchingSheet matchingSheet;
        std::chrono::milliseconds doubleClickInterval;
    };

    WorkspaceCoverage(AppModel &model, std::vector<GovernanceItem> items, Services services,
                      QWidget *parent = nullptr);
    ~WorkspaceCoverage() override;

    // The catalog handed over another listing of the project's items.
    void setItems(std::vector<GovernanceItem> items);
    void showCatalog(const WorkspaceSnapshot &snapshot) override;

    const std::string &root() const { return m_root; }
    const std::optional<std::string> &selected() const { return m_selected; }
    void setRoot(const std::string &root);
    void setSelected(std::optional<std::string> selected);
    Date now() const { return m_now; }

    MapState mapState() const;
    QString scanNote() const;
    QWidget &scanButton() const { return *m_scanButton; }
    QStringList tags() const;
    CoverageTreemapView &treemap() const { return *m_treemap; }
    CoverageFilePanel *panel() const { return m_panel; }
    QWidget &breadcrumb() const { return *m_breadcrumb; }
    CoverageStats &stats() const { return *m_stats; }

    // Starts a new scan of the project that runs to its end even when the
    // page goes away.
    void rescan();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    std::shared_ptr<const CoverageScan> shownScan() const;
    bool isScanning() const;
    void redraw();
    void runTasks();
    void tick();
    void rebuildToolbar();
    void rebuildTags(const CoverageScan *scan);
    void rebuildPanel(const std::shared_ptr<const CoverageScan> &scan);

    AppModel &m_model;
    CoverageModel &m_coverage;
    std::vector<GovernanceItem> m_items;
    std::string m_catalog;
    Services m_services;
    std::string m_root;
    std::optional<std::string> m_selected;
    Date m_now;
    std::optional<std::string> m_ensuredKey;
    std::optional<std::optional<std::string>> m_resetProject;
    TimerHandle m_clockTick;
    QueuedCall m_redraw;

    QBoxLayout *m_toolbarRow = nullptr;
    QWidget *m_toolbar = nullptr;
    QWidget *m_breadcrumb = nullptr;
    QWidget *m_note = nullptr;
    QWidget *m_scanButton = nullptr;
    QString m_noteText;
    ThemedLabel *m_issue;
    CoverageStats *m_stats;
    CoverageBars *m_bars;
    QBoxLayout *m_tagRow;
    QStackedLayout *m_map;
    ThemedLabel *m_mapText;
    CoverageTreemapView *m_treemap;
    QWidget *m_divider;
    QBoxLayout *m_mapRow;
    QShortcut *m_closePanel = nullptr;
    CoverageFilePanel *m_panel = nullptr;
    std::shared_ptr<const CoverageScan> m_panelScan;
    std::string m_panelItems;
};

} // namespace quorl
