#include "lifecycle/windows/environments/lifecycle_environments_window.h"

#include "app/detached_task.h"
#include "app/model/app_model.h"
#include "app/project_window_target.h"
#include "lifecycle/pages/environments_body.h"
#include "lifecycle/pages/environments_window_model.h"
#include "lifecycle/pages/project_manager_host.h"
#include "lifecycle/views/lifecycle_record_issue.h"
#include "lifecycle/views/project_manager_command.h"
#include "platform/views/scene_registry.h"
#include "platform/views/window_value.h"
#include "record/project_store.h"
#include "widgets/style/lifecycle_style.h"
#include "window_kit/project_scoped.h"
#include "window_kit/project_window_scene.h"
#include "window_kit/window_head.h"

#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>

namespace quorl {

namespace {

const QString environmentsSceneId = QStringLiteral("environments");

// The loading case: a small indicator amid the whole area.
QWidget *environmentsLoading()
{
    auto *area = new QWidget;
    area->setObjectName(QStringLiteral("loading"));
    auto *column = new QVBoxLayout(area);
    auto *progress = new QProgressBar(area);
    progress->setObjectName(QStringLiteral("progress"));
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedSize(96, 6);
    column->addWidget(progress, 0, Qt::AlignCenter);
    return area;
}

// The window's own background behind every case.
class EnvironmentsBackdrop final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), LifecycleStyle::background.in(palette()));
    }
};

} // namespace

EnvironmentsWindowView::EnvironmentsWindowView(AppModel &session, EnvironmentsWindowActions actions, QTimeZone zone,
                                               QWidget *parent)
    : QWidget(parent), m_actions(std::move(actions)), m_zone(std::move(zone))
{
    setObjectName(QStringLiteral("environmentsWindow"));
    setMinimumSize(LifecycleEnvironmentsWindow::minimumWindowSize);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *backdrop = new EnvironmentsBackdrop(this);
    outer->addWidget(backdrop);
    m_column = new QVBoxLayout(backdrop);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_prove = new ProjectManagerButton(QString::fromUtf8(proveTitle), false, QString::fromUtf8(proveHelp),
                                       [prove = m_actions.prove] {
                                           if (prove)
                                               prove();
                                       });
    m_prove->setObjectName(QStringLiteral("prove"));
    m_column->addWidget(new LifecycleParts::WindowHead(
        session, WindowPlace(std::nullopt, "Environments", std::nullopt), m_prove, backdrop));
}

void EnvironmentsWindowView::present(const EnvironmentsWindowState &state)
{
    m_prove->setText(QString::fromUtf8(state.proving ? provingTitle : proveTitle));
    m_prove->setEnabled(!state.proving);
    m_prove->updateGeometry();
    if (m_case != state.content || m_issue != state.issue) {
        delete m_content;
        m_content = nullptr;
        m_body = nullptr;
        m_case = state.content;
        m_issue = state.issue;
        switch (state.content) {
        case EnvironmentsWindowState::Content::noProject:
        case EnvironmentsWindowState::Content::recordIssue:
        case EnvironmentsWindowState::Content::loaderIssue:
            m_content = new LifecycleRecordIssue(QString::fromStdString(state.issue));
            break;
        case EnvironmentsWindowState::Content::snapshot:
            m_body = new EnvironmentsBody(m_actions, m_zone);
            m_content = m_body;
            break;
        case EnvironmentsWindowState::Content::loading:
            m_content = environmentsLoading();
            break;
        }
        m_column->addWidget(m_content, 1);
    }
    if (m_body)
        m_body->present(state);
}

LifecycleEnvironmentsWindow::LifecycleEnvironmentsWindow(AppModel &session, Services services, QWidget *parent)
    : QWidget(parent), m_session(&session)
{
    setObjectName(QStringLiteral("lifecycleEnvironments"));
    setMinimumSize(minimumWindowSize);
    // The model asks the project manager through the host this window
    // installs, whenever it asks.
    ProjectManagerAction ask;
    ask.run = [self = QPointer<QWidget>(this)](const std::optional<std::string> &request) {
        if (self)
            askProjectManager(self).run(request);
    };
    m_model = std::make_unique<EnvironmentsWindowModel>(session, services.clock, services.hub, std::move(ask));
    EnvironmentsWindowModel *model = m_model.get();
    EnvironmentsWindowActions actions;
    actions.prove = [model] { startDetached(model->prove()); };
    actions.edit = [model] { startDetached(model->edit()); };
    actions.setEditing = [model](ProjectQueueSettings settings) { model->setEditing(std::move(settings)); };
    actions.save = [model] { startDetached(model->save()); };
    actions.cancel = [model] { model->cancel(); };
    actions.open = [session = m_session](WorkspaceSection section) {
        if (session)
            session->navigate(section);
    };
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_view = new EnvironmentsWindowView(session, std::move(actions), services.zone, this);
    column->addWidget(m_view);
    ProjectManagerHost::install(this, session, services.scenes);
    m_record = session.record().get();
    followChanges(this, session, [this] { follow(); });
    followChanges(this, *m_model, [this] { follow(); });
    // The loader publishes its reads itself, apart from the model's own
    // changes.
    QObject::connect(&m_model->loader(), &LifecycleLoading::published, this, [this] { follow(); });
    m_view->present(EnvironmentsWindowState::read(session, *m_model));
}

LifecycleEnvironmentsWindow::~LifecycleEnvironmentsWindow()
{
    m_model->hidden();
}

void LifecycleEnvironmentsWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_session)
        m_record = m_session->record().get();
    m_model->shown();
}

void LifecycleEnvironmentsWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_model->hidden();
}

void LifecycleEnvironmentsWindow::follow()
{
    if (!m_session)
        return;
    // Another record is read and measured at once.
    if (m_session->record().get() != m_record) {
        m_record = m_session->record().get();
        m_model->recordChanged();
    }
    m_view->present(EnvironmentsWindowState::read(*m_session, *m_model));
}

void declareEnvironmentsScene(SceneRegistry &scenes, AppModel &root, LifecycleEnvironmentsWindow::Services services)
{
    declareProjectWindowScene<LifecycleEnvironmentsWindow>(scenes, root, environmentsSceneId,
                                                           QStringLiteral("Environments"), std::move(services));
}

} // namespace quorl
