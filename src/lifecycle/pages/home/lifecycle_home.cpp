#include "lifecycle/pages/home/lifecycle_home.h"

#include "app/detached_task.h"
#include "app/model/app_model.h"
#include "app/project_manager.h"
#include "app/project_window_target.h"
#include "app/workspace_catalog.h"
#include "conversations/views/transcript/after_change.h"
#include "core/quorl_error.h"
#include "governance/coverage/coverage_model.h"
#include "governance/coverage/coverage_scan.h"
#include "lifecycle/engine/snapshot/lifecycle_overview_model.h"
#include "lifecycle/models/work_route.h"
#include "lifecycle/pages/home/coverage_panel.h"
#include "lifecycle/pages/home/home_sections.h"
#include "lifecycle/pages/home/housekeeping_list.h"
#include "lifecycle/pages/project_manager_host.h"
#include "lifecycle/pages/releases/scroll_ground.h"
#include "lifecycle/views/lifecycle_blocks.h"
#include "lifecycle/views/lifecycle_record_issue.h"
#include "lifecycle/views/project_manager_command.h"
#include "platform/views/project_manager_action.h"
#include "platform/views/scene_registry.h"
#include "record/project_store.h"
#include "record/types/input.h"
#include "widgets/layout/layout_emptying.h"
#include "widgets/style/focus_place.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/style/tab_order.h"

#include <QBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QShowEvent>

#include <algorithm>

namespace quorl {

namespace {

const QString homeProjectManagerScene = QStringLiteral("project-manager");

QCoro::Task<void> homeOpenInvestigation(QPointer<AppModel> model, QUuid input)
{
    if (!model)
        co_return;
    const std::shared_ptr<ProjectStore> store = model->record();
    if (!store)
        co_return;
    std::optional<Input> found;
    std::exception_ptr failure;
    try {
        auto fetching = store->fetch<Input>(input);
        found = co_await std::move(fetching);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!model)
        co_return;
    if (failure) {
        model->setIssue(errorDescription(failure));
        co_return;
    }
    if (!found)
        co_return;
    WorkRoute &route = WorkRoute::shared();
    route.setItemSection(std::nullopt);
    route.setItem(found->aboutID);
    model->navigate(WorkspaceSection::planning);
}

// Holds the columns at most their widest, centred in what is left.
class HomeCentred final : public QWidget {
public:
    explicit HomeCentred(QWidget *columns)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(columns);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        const int side = std::max(0, (width() - qRound(LifecycleHome::maximumWidth)) / 2);
        layout()->setContentsMargins(side, 0, side, 0);
    }
};

QWidget *homeColumn(const std::vector<QWidget *> &sections)
{
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(qRound(LifecycleHome::stackSpacing));
    for (QWidget *section : sections)
        layout->addWidget(section);
    layout->addStretch(1);
    return column;
}

} // namespace

LifecycleHome::LifecycleHome(AppModel &model, LifecycleOverviewModel &lifecycle, Hosts hosts, QWidget *parent)
    : QWidget(parent), m_model(&model), m_lifecycle(&lifecycle), m_hosts(hosts)
{
    setObjectName(QStringLiteral("homePage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *toolbar = new LifecycleToolbar;
    toolbar->row().addStretch(1);
    auto *review = new ProjectManagerCommand(QStringLiteral("Review"), QString::fromLatin1(reviewRequest), false);
    review->setObjectName(QStringLiteral("homeReview"));
    toolbar->row().addWidget(review);
    column->addWidget(toolbar);
    auto *body = new QWidget;
    m_body = new QVBoxLayout(body);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(0);
    column->addWidget(body, 1);

    connect(&lifecycle, &LifecycleLoading::published, this, [this] { published(); });
    refreshAfterChanges(model, *this, [this] { followModel(); });
    rebuild();
}

LifecycleHome::~LifecycleHome() = default;

bool LifecycleHome::sideBySide(double width)
{
    return width >= breakpoint;
}

std::string LifecycleHome::needsYouCount(const std::vector<NeedsYouRow> &rows)
{
    const auto soon = std::count_if(rows.begin(), rows.end(), [](const NeedsYouRow &row) { return row.soon; });
    std::string text = std::to_string(static_cast<long>(rows.size()) - soon);
    if (soon > 0)
        text += " \u00b7 " + std::to_string(soon) + " soon";
    return text;
}

WorkspaceSection LifecycleHome::page(GoingOn::State state)
{
    switch (state) {
    case GoingOn::State::exploring:
        return WorkspaceSection::planning;
    case GoingOn::State::coding:
        return WorkspaceSection::stories;
    case GoingOn::State::gate:
        return WorkspaceSection::tests;
    case GoingOn::State::releasing:
        return WorkspaceSection::releases;
    }
    return WorkspaceSection::planning;
}

void LifecycleHome::open(const NeedsYouRow &row)
{
    if (!m_model)
        return;
    WorkRoute &route = WorkRoute::shared();
    if (row.item) {
        route.setItemSection(row.kind == InputKind::signOff ? ItemSection::outcome : ItemSection::questions);
        route.setItem(*row.item);
        m_model->navigate(WorkspaceSection::planning);
        return;
    }
    if (row.kind == InputKind::investigate) {
        startDetached(homeOpenInvestigation(m_model, row.id), m_model->sharedLog());
        return;
    }
    if (m_lifecycle)
        m_lifecycle->setPeek(row.id);
}

void LifecycleHome::openHousekeeping()
{
    if (!m_model || !m_model->project())
        return;
    const std::string path = standardProjectPath(*m_model->project());
    WorkRoute::shared().setProjectManager(ProjectManagerRoute{path, ProjectManagerSection::housekeeping});
    ProjectManagerHost::through(m_hosts.scenes)(ProjectWindowTarget{path});
}

bool LifecycleHome::offersAll() const
{
    return m_hosts.scenes && m_hosts.scenes->scene(homeProjectManagerScene);
}

void LifecycleHome::showCatalog(const WorkspaceSnapshot &snapshot)
{
    if (snapshot.governanceItems == m_items)
        return;
    m_items = snapshot.governanceItems;
    keepCoverageCurrent();
}

std::optional<std::string> LifecycleHome::issue() const
{
    if (!m_model)
        return std::nullopt;
    if (m_model->record())
        return m_lifecycle ? m_lifecycle->issue() : std::nullopt;
    return m_model->recordIssue();
}

std::optional<QString> LifecycleHome::shownIssue() const
{
    if (!m_built || !m_builtIssue)
        return std::nullopt;
    return QString::fromStdString(*m_builtIssue);
}

void LifecycleHome::followModel()
{
    if (!m_model)
        return;
    keepCoverageCurrent();
    if (issue() != m_builtIssue || m_model->project() != m_builtProject)
        rebuild();
}

void LifecycleHome::published()
{
    // A reload that found the record as it was leaves the page alone.
    if (m_lifecycle && m_builtOverview == m_lifecycle->overview() && issue() == m_builtIssue)
        return;
    rebuild();
}

void LifecycleHome::rebuild()
{
    if (!m_model || !m_lifecycle)
        return;
    m_built = true;
    m_builtIssue = issue();
    m_builtProject = m_model->project();
    m_builtOverview = m_lifecycle->overview();
    if (m_builtIssue) {
        dropCoverage();
        emptyLayoutLater(*m_body);
        m_content = nullptr;
        m_columns = nullptr;
        auto *line = new LifecycleRecordIssue(QString::fromStdString(*m_builtIssue));
        line->setObjectName(QStringLiteral("homeIssue"));
        m_body->addWidget(line);
        m_body->addStretch(1);
        return;
    }
    if (!m_content) {
        emptyLayoutLater(*m_body);
        auto *scroll = new QScrollArea;
        passTabThrough(*scroll, QStringLiteral("Home"));
        scroll->setObjectName(QStringLiteral("homeScroll"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        clearScrollGround(*scroll);
        m_columns = new QWidget;
        m_columns->setObjectName(QStringLiteral("homeColumns"));
        m_columnsLayout = new QBoxLayout(QBoxLayout::LeftToRight, m_columns);
        const int inset = qRound(padding);
        m_columnsLayout->setContentsMargins(inset, inset, inset, inset);
        scroll->setWidget(new HomeCentred(m_columns));
        m_content = scroll;
        m_body->addWidget(scroll, 1);
    }
    // Every change of the overview draws the columns anew: the control that
    // had the focus goes with them, and the one in its place takes it.
    const std::optional<FocusPlace> focused = focusedPlace(*m_columns);
    // Taken out first, so that emptying the columns keeps it.
    if (m_coverage)
        m_coverage->setParent(nullptr);
    emptyLayoutLater(*m_columnsLayout);
    QWidget *left = leftColumn();
    QWidget *right = rightColumn();
    m_columnsLayout->addWidget(left, 1);
    m_columnsLayout->addWidget(right, 1);
    placeColumns();
    if (!focused)
        return;
    // Shown now rather than at the event loop's next turn: a hidden control
    // takes no focus.
    left->show();
    right->show();
    focusAtPlace(*m_columns, *focused);
}

QWidget *LifecycleHome::leftColumn()
{
    const LifecycleOverview &overview = m_lifecycle->overview();
    QPointer<AppModel> model = m_model;
    auto *goingOn = new HomeSection(QStringLiteral("terminal"), QStringLiteral("Going on"), std::nullopt, nullptr,
                                    HomeSections::goingOn(overview.goingOn, [model](GoingOn::State state) {
                                        if (model)
                                            model->navigate(page(state));
                                    }));
    goingOn->setObjectName(QStringLiteral("homeGoingOn"));
    auto *needsYou = new HomeSection(
        QStringLiteral("hand.raised"), QStringLiteral("Needs you"),
        QString::fromStdString(needsYouCount(overview.needsYou)), nullptr,
        HomeSections::needsYou(overview.needsYou, [this](const NeedsYouRow &row) { open(row); }, m_hosts.shows,
                               m_hosts.browsers));
    needsYou->setObjectName(QStringLiteral("homeNeedsYou"));
    const auto openMap = [model] {
        if (model)
            model->navigate(WorkspaceSection::coverage);
    };
    // The coverage section follows the coverage model by itself: a new
    // overview keeps it, and its treemap is laid out again only for
    // another project.
    if (!m_coverage || m_coverageProject != m_model->project()) {
        dropCoverage();
        m_coverageProject = m_model->project();
        m_coverage = new HomeSection(QStringLiteral("square.grid.2x2"), QStringLiteral("Coverage"), std::nullopt,
                                     HomeSections::headerAction(QStringLiteral("Full Map"), QString(), openMap),
                                     new CoveragePanel(CoverageModel::of(*m_model), m_coverageProject, openMap));
        m_coverage->setObjectName(QStringLiteral("homeCoverage"));
    }
    QWidget *column = homeColumn({goingOn, needsYou, m_coverage});
    // Taken out of the last columns, it is shown again in these.
    m_coverage->show();
    return column;
}

void LifecycleHome::dropCoverage()
{
    if (!m_coverage)
        return;
    m_coverage->hide();
    m_coverage->deleteLater();
    m_coverage = nullptr;
}

QWidget *LifecycleHome::rightColumn()
{
    const LifecycleOverview &overview = m_lifecycle->overview();
    QWidget *all = nullptr;
    if (offersAll()) {
        all = HomeSections::headerAction(QStringLiteral("All"),
                                         QStringLiteral("Open the project manager's window at Housekeeping"),
                                         [this] { openHousekeeping(); });
        all->setObjectName(QStringLiteral("homeHousekeepingAll"));
    }
    // The window's project-manager action is looked up when a row asks,
    // so the list works the same wherever the page is hosted.
    QPointer<LifecycleHome> self(this);
    ProjectManagerAction ask;
    ask.run = [self](const std::optional<std::string> &request) {
        if (self)
            askProjectManager(self).run(request);
    };
    ask.stage = [self](const std::optional<SetupPart> &part) {
        if (!self)
            return;
        const ProjectManagerAction host = askProjectManager(self);
        if (host.stage)
            host.stage(part);
        else
            host.run(FirstContact::request(part));
    };
    auto *housekeeping = new HomeSection(
        QStringLiteral("person.badge.gearshape"), QStringLiteral("Housekeeping"),
        QString::fromStdString(overview.housekeepingCount()), all,
        new HousekeepingList(*m_model, overview, std::move(ask), housekeepingRows));
    housekeeping->setObjectName(QStringLiteral("homeHousekeeping"));
    return homeColumn({housekeeping});
}

void LifecycleHome::placeColumns()
{
    m_sideBySide = sideBySide(width());
    if (!m_columnsLayout)
        return;
    m_columnsLayout->setDirection(m_sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_columnsLayout->setSpacing(qRound(m_sideBySide ? columnSpacing : stackSpacing));
}

void LifecycleHome::keepCoverageCurrent()
{
    if (!m_model || !isVisible())
        return;
    const std::optional<std::filesystem::path> &project = m_model->project();
    const std::string key = (project ? project->string() : std::string()) + "\n" + CoverageScan::catalogKey(m_items);
    if (m_ensuredKey == key)
        return;
    m_ensuredKey = key;
    startDetached(CoverageModel::of(*m_model).ensure(project, m_items), m_model->sharedLog());
}

void LifecycleHome::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    // Each showing runs the task once more for the key it meets.
    m_ensuredKey.reset();
    keepCoverageCurrent();
}

void LifecycleHome::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (sideBySide(width()) != m_sideBySide)
        placeColumns();
}

void LifecycleHome::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), LifecycleStyle::background.in(palette()));
}

} // namespace quorl
