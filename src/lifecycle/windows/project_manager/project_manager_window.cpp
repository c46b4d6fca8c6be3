#include "lifecycle/windows/project_manager/project_manager_window.h"

#include "app/conversations/conversation_runtime.h"
#include "app/detached_task.h"
#include "app/model/app_model.h"
#include "app/model/app_services.h"
#include "app/project_window_target.h"
#include "app/window_place.h"
#include "conversations/views/conversation_view_services.h"
#include "conversations/views/embedded_conversation.h"
#include "conversations/views/transcript/after_change.h"
#include "lifecycle/engine/actions/housekeeping_decision.h"
#include "lifecycle/engine/snapshot/lifecycle_overview_model.h"
#include "lifecycle/engine/snapshot/work_board_model.h"
#include "lifecycle/models/work_popout_target.h"
#include "lifecycle/pages/home/housekeeping_list.h"
#include "lifecycle/pages/retros_table.h"
#include "lifecycle/views/epic/epic_sections.h"
#include "lifecycle/views/lifecycle_record_issue.h"
#include "lifecycle/views/project_manager_command.h"
#include "lifecycle/views/shown_reload.h"
#include "lifecycle/views/work/work_pane_header.h"
#include "lifecycle/views/work/work_popout_head.h"
#include "lifecycle/windows/epic/epic_section_list.h"
#include "platform/views/scene_registry.h"
#include "platform/views/window_value.h"
#include "widgets/layout/layout_emptying.h"
#include "widgets/style/focus_place.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/style/tab_order.h"
#include "widgets/style/view_lengths.h"
#include "window_kit/project_scene_content.h"
#include "window_kit/window_trail.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorl {

namespace {

const QString pmWorkScene = QStringLiteral("lifecycle-work");

// The pane's content in a scroll of its own, padded on every side.
QWidget *pmScrolled(QWidget *content)
{
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    const int pad = px(ProjectManagerWindow::panePadding);
    column->setContentsMargins(pad, pad, pad, pad);
    column->addWidget(content);
    column->addStretch(1);
    auto *scroll = new QScrollArea;
    passTabThrough(*scroll, QStringLiteral("Project manager"));
    scroll->setObjectName(QStringLiteral("paneScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(inner);
    scroll->viewport()->setAutoFillBackground(false);
    inner->setAutoFillBackground(false);
    return scroll;
}

// The sidebar, with its rule along the trailing edge.
class PMSidebar final : public QWidget {
public:
    PMSidebar()
    {
        setObjectName(QStringLiteral("projectManagerSidebar"));
        setFixedWidth(px(ProjectManagerWindow::sidebarWidth));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(QRect(width() - 1, 0, 1, height()), LifecycleStyle::border.in(palette()));
    }
};

} // namespace

const char *const ProjectManagerWindow::scene = "project-manager";

ProjectManagerWindow::ProjectManagerWindow(AppModel &model, Services services, QWidget *parent)
    : QWidget(parent), m_model(&model), m_services(services),
      m_board(std::make_unique<WorkBoardModel>(model.services().clock, model.services().hub)),
      m_lifecycle(std::make_unique<LifecycleOverviewModel>(model.services().clock, model.sharedLog()))
{
    setObjectName(QStringLiteral("projectManagerWindow"));
    setMinimumSize(minimumWindowSize);
    setProjectManagerAction(this, ask());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    WorkPopoutHead::Fields head;
    head.windowed = true;
    head.palette = model.projectPalette();
    head.popOut = [] {};
    head.close = [this] { window()->close(); };
    head.trail = new WindowTrail(model, WindowPlace(std::nullopt, "Project manager", std::nullopt));
    column->addWidget(new WorkPopoutHead(std::move(head)));
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_sidebar = new PMSidebar;
    m_sidebarColumn = new QVBoxLayout(m_sidebar);
    const int pad = px(9.6);
    m_sidebarColumn->setContentsMargins(pad, pad, pad + 1, pad);
    m_sidebarColumn->setSpacing(px(2.4));
    row->addWidget(m_sidebar);
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("projectManagerPane"));
    m_paneHolder = new QVBoxLayout(holder);
    m_paneHolder->setContentsMargins(0, 0, 0, 0);
    row->addWidget(holder, 1);
    column->addLayout(row, 1);

    // The overview follows the session's record: loaded for each store
    // it meets and again on every change that store announces.
    m_overviewReload = new ShownReload(
        *this, model, [session = QPointer<AppModel>(&model)] { return session ? session->record() : nullptr; },
        model.services().clock, model.services().hub,
        [this] { return m_lifecycle->load(m_model ? m_model->record() : nullptr); });
    connect(m_lifecycle.get(), &LifecycleLoading::published, this, [this] { evaluate(); });
    connect(&m_board->loading(), &LifecycleLoading::published, this, [this] { evaluate(); });
    connect(&WorkRoute::shared(), &WorkRoute::projectManagerChanged, this,
            [this] { follow(WorkRoute::shared().projectManager()); });
    refreshAfterChanges(model, *this, [this] {
        if (isVisible())
            keepCurrent();
        evaluate();
    });
    evaluate();
}

ProjectManagerWindow::~ProjectManagerWindow()
{
    m_board->hidden();
}

int ProjectManagerWindow::retrosToGoThrough(const std::vector<RetroRow> &rows)
{
    return int(std::count_if(rows.begin(), rows.end(),
                             [](const RetroRow &row) { return !row.standing && !row.closedAt; }));
}

std::vector<RetroRow> ProjectManagerWindow::retroRows() const
{
    const WorkSnapshot *snapshot = m_board->snapshot();
    return snapshot ? snapshot->retros() : std::vector<RetroRow>{};
}

void ProjectManagerWindow::setSection(ProjectManagerSection section)
{
    if (section == m_section)
        return;
    m_section = section;
    evaluate();
}

void ProjectManagerWindow::follow(const std::optional<ProjectManagerRoute> &route)
{
    if (!route || !m_model || !m_model->project())
        return;
    // Another project's window takes it; the route stays set for that one.
    if (standardProjectPath(*m_model->project()) != route->project)
        return;
    setSection(route->section);
    WorkRoute::shared().setProjectManager(std::nullopt);
}

void ProjectManagerWindow::open(const RetroRow &row)
{
    if (!m_model || !m_model->project() || !m_services.scenes)
        return;
    WorkPopoutTarget target;
    target.project = m_model->project()->string();
    target.epic = row.id;
    target.section = EpicSection{EpicSection::Kind::retro, std::nullopt};
    m_services.scenes->open(pmWorkScene, windowValue(target));
}

ProjectManagerAction ProjectManagerWindow::ask()
{
    // The session is held weakly: once it is gone the asks do nothing.
    QPointer<AppModel> model = m_model;
    QPointer<ProjectManagerWindow> self(this);
    ProjectManagerAction action;
    action.run = [model, self](const std::optional<std::string> &request) {
        if (!model)
            return;
        if (model->askProjectManager(request) && self)
            self->setSection(ProjectManagerSection::conversation);
    };
    action.stage = [model, self](const std::optional<SetupPart> &part) {
        if (!model)
            return;
        if (model->askProjectManager(part) && self)
            self->setSection(ProjectManagerSection::conversation);
    };
    return action;
}

void ProjectManagerWindow::review()
{
    if (m_model)
        startDetached(HousekeepingDecision::review(m_model, ask()), m_model->sharedLog());
}

EmbeddedConversation *ProjectManagerWindow::conversation() const
{
    return qobject_cast<EmbeddedConversation *>(m_conversation.data());
}

QAbstractButton *ProjectManagerWindow::entry(ProjectManagerSection section) const
{
    const auto index = std::size_t(section);
    return index < m_entries.size() ? m_entries[index] : nullptr;
}

void ProjectManagerWindow::evaluate()
{
    if (!m_model)
        return;
    // The conversation's busy state lights the sidebar's dot.
    std::shared_ptr<ConversationRuntime> runtime = m_model->projectManagerConversation();
    if (runtime.get() != m_watchedRuntime) {
        delete m_runtimeWatch;
        m_watchedRuntime = runtime.get();
        if (runtime) {
            m_runtimeWatch = new QObject(this);
            refreshAfterChanges(*runtime, *m_runtimeWatch, [this] { rebuildSidebar(); });
        }
    }
    rebuildSidebar();
    rebuildPane();
}

void ProjectManagerWindow::rebuildSidebar()
{
    if (!m_model)
        return;
    std::shared_ptr<ConversationRuntime> runtime = m_model->projectManagerConversation();
    const bool live = runtime && runtime->busy();
    const int retros = retrosToGoThrough(retroRows());
    const int housekeeping = m_lifecycle->overview().housekeepingOpen;
    const std::vector<int> key{int(m_section), live, retros, housekeeping};
    if (m_sidebarKey == key)
        return;
    m_sidebarKey = key;
    // Drawn anew as the project manager starts and stops working and as the
    // counts change, the entries keep the keyboard at its place.
    redrawKeepingFocus(*m_sidebar, [&] {
        emptyLayoutLater(*m_sidebarColumn);
        m_entries.clear();
        const auto badge = [](int count) {
            return count > 0 ? std::optional<QString>(QString::number(count)) : std::nullopt;
        };
        struct Entry {
            ProjectManagerSection section;
            QString symbol;
            QString label;
            bool live;
            int badge;
        };
        const Entry entries[] = {
            {ProjectManagerSection::conversation, QStringLiteral("bubble.left"), QStringLiteral("Conversation"), live,
             0},
            {ProjectManagerSection::retros, QStringLiteral("doc.richtext"), QStringLiteral("Retros"), false, retros},
            {ProjectManagerSection::housekeeping, QStringLiteral("person.badge.gearshape"),
             QStringLiteral("Housekeeping"), false, housekeeping},
        };
        for (const Entry &entry : entries) {
            // The epic window's entry look; the section it carries is unused.
            EpicNavEntry look{EpicSection{}, entry.symbol, entry.label, entry.live, false, badge(entry.badge)};
            auto *button = new EpicNavButton(std::move(look), entry.section == m_section);
            // Here the dot says the project manager is at work.
            for (QWidget *part : button->findChildren<QWidget *>())
                if (part->toolTip() == QStringLiteral("live"))
                    part->setToolTip(QStringLiteral("working"));
            connect(button, &QAbstractButton::clicked, this, [this, section = entry.section] { setSection(section); });
            m_sidebarColumn->addWidget(button);
            m_entries.push_back(button);
        }
        m_sidebarColumn->addStretch(1);
    });
}

void ProjectManagerWindow::rebuildPane()
{
    if (!m_model)
        return;
    std::shared_ptr<ConversationRuntime> runtime = m_model->projectManagerConversation();
    const bool hasRuntime = runtime != nullptr;
    // Only what the shown section draws from rebuilds it.
    bool same = m_pane && m_paneSection == m_section;
    if (same) {
        switch (m_section) {
        case ProjectManagerSection::conversation:
            same = hasRuntime == m_paneHadRuntime && m_paneRuntime.lock() == runtime;
            break;
        case ProjectManagerSection::retros:
            same = !m_retrosDrawn.news(m_board->loading());
            break;
        case ProjectManagerSection::housekeeping:
            same = !m_housekeepingDrawn.news(*m_lifecycle);
            break;
        }
    }
    if (same)
        return;
    // The retros and the housekeeping are read again every 5 s and with
    // every change of the record, and drawn anew only for a read that
    // brought news: drawn for every read, a list scrolled down went back to
    // its top every 5 s. Drawn anew, the pane keeps the keyboard at its
    // place among its controls.
    QWidget &holder = *m_paneHolder->parentWidget();
    redrawKeepingFocus(holder, [&] {
        emptyLayoutLater(*m_paneHolder);
        m_conversation = nullptr;
        switch (m_section) {
        case ProjectManagerSection::conversation:
            m_pane = conversationPane(runtime);
            break;
        case ProjectManagerSection::retros:
            m_pane = retrosPane();
            break;
        case ProjectManagerSection::housekeeping:
            m_pane = housekeepingPane();
            break;
        }
        m_paneSection = m_section;
        m_paneRuntime = runtime;
        m_paneHadRuntime = hasRuntime;
        if (m_section == ProjectManagerSection::retros)
            m_retrosDrawn.news(m_board->loading());
        else if (m_section == ProjectManagerSection::housekeeping)
            m_housekeepingDrawn.news(*m_lifecycle);
        m_paneHolder->addWidget(m_pane);
    });
}

QWidget *ProjectManagerWindow::conversationPane(const std::shared_ptr<ConversationRuntime> &runtime)
{
    if (runtime && m_services.conversations) {
        auto *embedded = new EmbeddedConversation(*m_model, runtime, EmbeddedPopOut::alone(), *m_services.conversations);
        m_conversation = embedded;
        return embedded;
    }
    auto *pane = new QWidget;
    pane->setObjectName(QStringLiteral("conversationNotStarted"));
    auto *column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *open = new ProjectManagerButton(QStringLiteral("Open"), false,
                                          QStringLiteral("Open the project manager's conversation"),
                                          [this] { ask().run(std::nullopt); });
    open->setObjectName(QStringLiteral("openProjectManager"));
    column->addWidget(new WorkPaneHeader(QStringLiteral("Conversation"), QStringLiteral("not started"), open));
    column->addStretch(1);
    return pane;
}

QWidget *ProjectManagerWindow::retrosPane()
{
    auto *pane = new QWidget;
    pane->setObjectName(QStringLiteral("retrosPane"));
    auto *column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const std::vector<RetroRow> rows = retroRows();
    const std::optional<QString> note
        = rows.empty() ? std::nullopt : std::optional<QString>(QString::fromStdString(RetroTexts::count(rows)));
    column->addWidget(new WorkPaneHeader(QStringLiteral("Retros"), note, nullptr));
    if (const std::optional<std::string> &issue = m_board->issue()) {
        column->addWidget(new LifecycleRecordIssue(QString::fromStdString(*issue)));
        column->addStretch(1);
        return pane;
    }
    if (std::shared_ptr<ProjectStore> store = m_model->record()) {
        column->addWidget(pmScrolled(new RetrosTable(*m_model, std::move(store), rows,
                                                     [this](const RetroRow &row) { open(row); })),
                          1);
        return pane;
    }
    column->addStretch(1);
    return pane;
}

QWidget *ProjectManagerWindow::housekeepingPane()
{
    auto *pane = new QWidget;
    pane->setObjectName(QStringLiteral("housekeepingPane"));
    auto *column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const LifecycleOverview &overview = m_lifecycle->overview();
    auto *reviewButton = new ProjectManagerButton(QStringLiteral("Review"), false, QString::fromLatin1(reviewHelp),
                                                  [this] { review(); });
    reviewButton->setObjectName(QStringLiteral("reviewHousekeeping"));
    column->addWidget(new WorkPaneHeader(QStringLiteral("Housekeeping"),
                                         QString::fromStdString(overview.housekeepingCount()), reviewButton));
    column->addWidget(pmScrolled(new HousekeepingList(*m_model, overview, ask(), std::nullopt)), 1);
    return pane;
}

void ProjectManagerWindow::keepCurrent()
{
    if (m_model)
        m_board->shown(m_model->record(), m_model->project());
}

void ProjectManagerWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    keepCurrent();
    follow(WorkRoute::shared().projectManager());
}

void ProjectManagerWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_board->hidden();
}

void ProjectManagerWindow::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), LifecycleStyle::background.in(palette()));
}

void declareProjectManagerScene(SceneRegistry &scenes, AppModel &root, ProjectManagerWindow::Services services)
{
    Scene declared;
    declared.id = QString::fromLatin1(ProjectManagerWindow::scene);
    declared.title = QStringLiteral("Project manager");
    declared.kind = SceneKind::windowGroup;
    declared.defaultSize = ProjectManagerWindow::defaultWindowSize;
    declared.minimumSize = ProjectManagerWindow::minimumWindowSize;
    declared.style = SceneStyle::hiddenTitleBar;
    declared.content = projectSceneContent<ProjectWindowTarget>(
        root, &ProjectWindowTarget::path,
        [services](AppModel &session, const ProjectWindowTarget &, QWidget *parent) -> QWidget * {
            return new ProjectManagerWindow(session, services, parent);
        });
    scenes.declare(std::move(declared));
}

} // namespace quorl
