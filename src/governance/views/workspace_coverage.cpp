#include "governance/views/workspace_coverage.h"

#include "app/detached_task.h"
#include "app/model/app_model.h"
#include "app/model/app_services.h"
#include "app/workspace_catalog.h"
#include "governance/coverage/coverage_model.h"
#include "governance/views/coverage_bars.h"
#include "governance/views/coverage_page_parts.h"
#include "governance/views/coverage_stats.h"
#include "governance/views/coverage_treemap_view.h"
#include "lifecycle/views/cards/lifecycle_chips.h"
#include "lifecycle/views/lifecycle_blocks.h"
#include "widgets/layout/layout_emptying.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/text/themed_label.h"
#include "workspace_kit/page_bar.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QPainter>
#include <QProgressBar>
#include <QShortcut>
#include <QShowEvent>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace quorl {

namespace {

constexpr auto coverageClockPeriod = std::chrono::seconds(30);

// The page's surface and the totals row's rule along its bottom edge.
class CoverageSurface final : public QWidget {
public:
    CoverageSurface(bool ruled, QWidget *parent) : QWidget(parent), m_ruled(ruled) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        if (!m_ruled) {
            painter.fillRect(rect(), LifecycleStyle::background.in(palette()));
            return;
        }
        painter.fillRect(QRectF(0, height() - 1, width(), 1), LifecycleStyle::border.in(palette()));
    }

private:
    bool m_ruled;
};

class CoverageDivider final : public QWidget {
public:
    explicit CoverageDivider(QWidget *parent) : QWidget(parent) { setFixedWidth(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), LifecycleStyle::border.in(palette()));
    }
};

QString coverageProjectName(const std::optional<std::filesystem::path> &project)
{
    if (!project)
        return QStringLiteral("Project");
    const std::filesystem::path cleaned = project->lexically_normal();
    const std::string name = (cleaned.has_filename() ? cleaned : cleaned.parent_path()).filename().string();
    return QString::fromStdString(name);
}

} // namespace

WorkspaceCoverage::WorkspaceCoverage(AppModel &model, std::vector<GovernanceItem> items, Services services,
                                     QWidget *parent)
    : QWidget(parent), m_model(model), m_coverage(CoverageModel::of(model)), m_items(std::move(items)),
      m_catalog(CoverageScan::catalogKey(m_items)), m_services(std::move(services)),
      m_now(model.services().clock.now()), m_redraw(*this, [this] { redraw(); })
{
    setObjectName(QStringLiteral("workspaceCoverage"));
    // Escape closes the file panel from anywhere on the page, as its Close
    // does; with no panel open it is the window's.
    m_closePanel = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    m_closePanel->setContext(Qt::WidgetWithChildrenShortcut);
    m_closePanel->setEnabled(false);
    connect(m_closePanel, &QShortcut::activated, this, [this] { setSelected(std::nullopt); });
    auto *surface = new QVBoxLayout(this);
    surface->setContentsMargins(0, 0, 0, 0);
    auto *page = new CoverageSurface(false, this);
    surface->addWidget(page);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *toolbar = new LifecycleToolbar(page);
    m_toolbar = toolbar;
    m_toolbarRow = &toolbar->row();
    column->addWidget(m_toolbar);

    m_issue = new ThemedLabel(QString(), LifecycleStyle::destructive, QuorlTheme::font(14.4), page);
    m_issue->setObjectName(QStringLiteral("coverageIssue"));
    m_issue->setWordWrap(true);
    m_issue->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_issue->setContentsMargins(19, 10, 19, 10);
    column->addWidget(m_issue);

    auto *totals = new CoverageSurface(true, page);
    totals->setObjectName(QStringLiteral("totalsRow"));
    auto *totalsRow = new QHBoxLayout(totals);
    totalsRow->setContentsMargins(19, 14, 19, 15);
    totalsRow->setSpacing(38);
    m_stats = new CoverageStats(false, totals);
    m_stats->setMaximumWidth(538);
    m_bars = new CoverageBars(totals);
    m_bars->setMaximumWidth(384);
    m_bars->setMinimumWidth(200);
    totalsRow->addWidget(m_stats, 1);
    totalsRow->addWidget(m_bars, 1);
    totalsRow->addStretch(0);
    auto *tags = new QWidget(totals);
    m_tagRow = new QHBoxLayout(tags);
    m_tagRow->setContentsMargins(0, 0, 0, 0);
    m_tagRow->setSpacing(10);
    totalsRow->addWidget(tags);
    column->addWidget(totals);

    auto *mapArea = new QWidget(page);
    m_mapRow = new QHBoxLayout(mapArea);
    m_mapRow->setContentsMargins(0, 0, 0, 0);
    m_mapRow->setSpacing(0);
    auto *mapHolder = new QWidget(mapArea);
    m_map = new QStackedLayout(mapHolder);
    auto *treemapHolder = new QWidget(mapHolder);
    auto *padded = new QVBoxLayout(treemapHolder);
    padded->setContentsMargins(19, 19, 19, 19);
    m_treemap = new CoverageTreemapView(
        model.services().clock, m_services.doubleClickInterval,
        Binding<std::string>{[this] { return m_root; }, [this](const std::string &root) { setRoot(root); }},
        Binding<std::optional<std::string>>{[this] { return m_selected; },
                                            [this](std::optional<std::string> path) { setSelected(std::move(path)); }},
        treemapHolder);
    padded->addWidget(m_treemap);
    m_map->addWidget(treemapHolder);
    m_mapText = new ThemedLabel(QString(), LifecycleStyle::mutedForeground, QuorlTheme::font(14.4), mapHolder);
    m_mapText->setObjectName(QStringLiteral("mapText"));
    m_mapText->setAlignment(Qt::AlignCenter);
    m_map->addWidget(m_mapText);
    auto *progressHolder = new QWidget(mapHolder);
    auto *progressBox = new QVBoxLayout(progressHolder);
    auto *progress = new QProgressBar(progressHolder);
    progress->setObjectName(QStringLiteral("mapProgress"));
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedSize(96, 6);
    progressBox->addWidget(progress, 0, Qt::AlignCenter);
    m_map->addWidget(progressHolder);
    m_mapRow->addWidget(mapHolder, 1);
    m_divider = new CoverageDivider(mapArea);
    m_mapRow->addWidget(m_divider);
    column->addWidget(mapArea, 1);

    connect(&m_coverage, &CoverageModel::willChange, this, [this] { m_redraw.request(); });
    connect(&m_model, &ObservableModel::willChange, this, [this] { m_redraw.request(); });
    redraw();
}

WorkspaceCoverage::~WorkspaceCoverage() = default;

void WorkspaceCoverage::showCatalog(const WorkspaceSnapshot &snapshot)
{
    if (snapshot.governanceItems != m_items)
        setItems(snapshot.governanceItems);
}

void WorkspaceCoverage::setItems(std::vector<GovernanceItem> items)
{
    m_items = std::move(items);
    // Names and folders may change without the catalog key.
    m_panelScan.reset();
    m_catalog = CoverageScan::catalogKey(m_items);
    redraw();
}

void WorkspaceCoverage::setRoot(const std::string &root)
{
    if (root == m_root)
        return;
    m_root = root;
    m_redraw.request();
}

void WorkspaceCoverage::setSelected(std::optional<std::string> selected)
{
    if (selected == m_selected)
        return;
    m_selected = std::move(selected);
    m_redraw.request();
}

std::shared_ptr<const CoverageScan> WorkspaceCoverage::shownScan() const
{
    return m_coverage.scan(m_model.project());
}

bool WorkspaceCoverage::isScanning() const
{
    return m_coverage.isScanning(m_model.project());
}

WorkspaceCoverage::MapState WorkspaceCoverage::mapState() const
{
    if (const auto scan = shownScan())
        return scan->files.empty() ? MapState::noFiles : MapState::treemap;
    if (m_model.project() && isScanning())
        return MapState::scanning;
    return m_model.project() ? MapState::notScanned : MapState::noProject;
}

QString WorkspaceCoverage::scanNote() const
{
    return m_noteText;
}

QStringList WorkspaceCoverage::tags() const
{
    QStringList texts;
    for (int index = 0; index < m_tagRow->count(); ++index)
        if (auto *tag = qobject_cast<KindTag *>(m_tagRow->itemAt(index)->widget()))
            texts << tag->property("tagText").toString();
    return texts;
}

void WorkspaceCoverage::rescan()
{
    if (!m_model.project())
        return;
    startDetached(m_coverage.rescan(*m_model.project(), m_items));
}

void WorkspaceCoverage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window restored from its icon shows the page as it was left.
    if (event->spontaneous())
        return;
    m_ensuredKey.reset();
    m_resetProject.reset();
    m_clockTick = m_model.services().clock.schedule(coverageClockPeriod, [this] { tick(); });
    redraw();
}

void WorkspaceCoverage::hideEvent(QHideEvent *event)
{
    if (!event->spontaneous())
        m_clockTick.cancel();
    QWidget::hideEvent(event);
}

void WorkspaceCoverage::tick()
{
    m_now = m_model.services().clock.now();
    m_clockTick = m_model.services().clock.schedule(coverageClockPeriod, [this] { tick(); });
    redraw();
}

void WorkspaceCoverage::runTasks()
{
    if (!isVisible())
        return;
    const std::optional<std::filesystem::path> &project = m_model.project();
    std::optional<std::string> projectPath;
    if (project)
        projectPath = project->string();
    if (!m_resetProject || *m_resetProject != projectPath) {
        m_resetProject = projectPath;
        m_root.clear();
        m_selected.reset();
    }
    const std::string key = projectPath.value_or(std::string()) + "\n" + m_catalog;
    if (m_ensuredKey != key) {
        m_ensuredKey = key;
        startDetached(m_coverage.ensure(project, m_items));
    }
}

void WorkspaceCoverage::redraw()
{
    runTasks();
    const std::shared_ptr<const CoverageScan> scan = shownScan();
    m_noteText = CoveragePageParts::scanTime(m_model.project() && isScanning(), scan.get(), m_now);
    rebuildToolbar();

    const std::optional<std::string> &issue = m_coverage.issue();
    m_issue->setVisible(issue.has_value());
    m_issue->setText(QString::fromStdString(issue.value_or(std::string())));

    m_stats->setScan(scan);
    m_bars->setScan(scan);
    rebuildTags(scan.get());

    switch (mapState()) {
    case MapState::treemap:
        m_map->setCurrentIndex(0);
        break;
    case MapState::noFiles:
        m_mapText->setText(QStringLiteral("No files"));
        m_map->setCurrentIndex(1);
        break;
    case MapState::noProject:
        m_mapText->setText(QStringLiteral("Open a project"));
        m_map->setCurrentIndex(1);
        break;
    case MapState::notScanned:
        m_mapText->setText(QStringLiteral("Not scanned"));
        m_map->setCurrentIndex(1);
        break;
    case MapState::scanning:
        m_map->setCurrentIndex(2);
        break;
    }
    m_treemap->setScan(scan);
    m_treemap->refresh();
    rebuildPanel(scan);
}

void WorkspaceCoverage::rebuildToolbar()
{
    emptyLayoutLater(*m_toolbarRow);
    m_breadcrumb = CoveragePageParts::breadcrumb(coverageProjectName(m_model.project()), m_root,
                                                 [this](const std::string &path) { setRoot(path); }, this);
    m_toolbarRow->addWidget(m_breadcrumb);
    m_toolbarRow->addSpacing(19);
    m_toolbarRow->addStretch(1);
    m_toolbarRow->addWidget(CoveragePageParts::legend(this));
    m_toolbarRow->addSpacing(10);
    m_note = PageBar::note(QString(), m_noteText, QString(), this);
    m_note->setObjectName(QStringLiteral("scanNote"));
    m_toolbarRow->addWidget(m_note);
    const bool scanning = m_model.project() && isScanning();
    m_scanButton = PageBar::action(scanning ? QStringLiteral("Scanning") : QStringLiteral("Scan"),
                                   QStringLiteral("arrow.clockwise"), [this] { rescan(); }, this);
    m_scanButton->setObjectName(QStringLiteral("scanButton"));
    m_scanButton->setEnabled(m_model.project() && !scanning);
    m_scanButton->setToolTip(QStringLiteral("Walk the project again and match every file"));
    m_toolbarRow->addWidget(m_scanButton);
    // Shown now, not on a later turn, so a redraw never leaves the bar
    // empty for a frame.
    for (int index = 0; index < m_toolbarRow->count(); ++index)
        if (QWidget *item = m_toolbarRow->itemAt(index)->widget())
            item->setVisible(true);
}

void WorkspaceCoverage::rebuildTags(const CoverageScan *scan)
{
    emptyLayout(*m_tagRow);
    if (!scan)
        return;
    const auto addTag = [this](const QString &text, const QString &help) {
        auto *tag = new KindTag(text, m_tagRow->parentWidget());
        tag->setProperty("tagText", text);
        tag->setToolTip(help);
        m_tagRow->addWidget(tag);
        tag->show();
    };
    if (!scan->usedGit)
        addTag(QStringLiteral("Plain walk, not Git"),
               QStringLiteral("This folder is not a Git repository: .gitignore did not apply"));
    if (scan->unread >= 1)
        addTag(QStringLiteral("%1 unread").arg(scan->unread),
               QStringLiteral("Binaries and files over 8 MB: counted, not read"));
    if (scan->catalog != m_catalog)
        addTag(QStringLiteral("Catalog changed"), QStringLiteral("Patterns or principles changed since this scan"));
}

void WorkspaceCoverage::rebuildPanel(const std::shared_ptr<const CoverageScan> &scan)
{
    const CoverageFile *file = nullptr;
    if (scan && m_selected && m_model.project()) {
        for (const CoverageFile &candidate : scan->files) {
            if (candidate.path == *m_selected) {
                file = &candidate;
                break;
            }
        }
    }
    // The panel keeps its open sheet while nothing it shows changed.
    if (file && m_panel && m_panelScan == scan && m_panel->file().path == file->path && m_panelItems == m_catalog)
        return;
    // The keyboard in a panel that goes comes back to the cell of its
    // file (the one chosen now, if another is), where the person opened it
    // from, rather than to whatever Qt hands it on to as the panel hides.
    std::optional<std::string> focusedFile;
    if (m_panel) {
        if (m_panel->isAncestorOf(window()->focusWidget()))
            focusedFile = file ? file->path : m_panel->file().path;
        m_panel->hide();
        m_panel->deleteLater();
        m_panel = nullptr;
    }
    if (focusedFile && !m_treemap->focusFile(*focusedFile) && m_scanButton->isEnabled())
        m_scanButton->setFocus(Qt::OtherFocusReason);
    m_panelScan = scan;
    m_panelItems = m_catalog;
    m_divider->setVisible(file != nullptr);
    m_closePanel->setEnabled(file != nullptr);
    if (!file)
        return;
    m_panel = new CoverageFilePanel(
        *m_model.project(), *file, m_items, [this] { setSelected(std::nullopt); },
        CoverageFilePanel::Services{m_services.documents, m_services.reveal, m_services.matchingSheet},
        m_divider->parentWidget());
    m_mapRow->addWidget(m_panel);
    m_panel->show();
}

} // namespace quorl
