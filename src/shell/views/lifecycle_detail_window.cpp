#include "shell/views/lifecycle_detail_window.h"

#include "app/model/app_model.h"
#include "lifecycle/pages/project_manager_host.h"
#include "platform/views/layout_emptying.h"
#include "platform/views/scene_registry.h"
#include "shell/views/project_scoped.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quorl {

namespace {

const QString detailScene = QStringLiteral("lifecycle-detail");

} // namespace

LifecycleDetailWindow::Body LifecycleDetailWindow::body(const std::optional<std::filesystem::path> &project,
                                                        bool recordOpen, const std::optional<std::string> &recordIssue,
                                                        const std::string &target)
{
    return recordWindowBody(project, recordOpen, recordIssue, target);
}

LifecycleDetailWindow::LifecycleDetailWindow(AppModel &session, LifecycleDetailTarget target, Contents contents,
                                             SceneRegistry *scenes, QWidget *parent)
    : QWidget(parent), m_session(&session), m_target(std::move(target)), m_contents(std::move(contents))
{
    setObjectName(QStringLiteral("lifecycleDetail"));
    setMinimumSize(minimumWindowSize);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    ProjectManagerHost::install(this, session, scenes);
    followChanges(this, session, [this] { evaluate(); });
    evaluate();
}

void LifecycleDetailWindow::evaluate()
{
    if (!m_session)
        return;
    const Body now = body(m_session->project(), bool(m_session->record()), m_session->recordIssue(), m_target.project);
    if (m_built == now && (now != Body::recordIssue || m_issue == m_session->recordIssue()))
        return;
    m_built = now;
    m_shown = now;
    m_issue = m_session->recordIssue();
    emptyLayout(*layout());
    m_content = nullptr;
    switch (now) {
    case Body::content: {
        const Content &make = m_target.kind == LifecycleDetailTarget::Kind::item   ? m_contents.item
                              : m_target.kind == LifecycleDetailTarget::Kind::test ? m_contents.test
                                                                                   : m_contents.surface;
        if (make)
            m_content = make(*m_session, m_target, [this] { window()->close(); }, this);
        break;
    }
    case Body::recordIssue:
    case Body::notOpen:
        m_content = recordWindowIssue(now, m_issue, this);
        break;
    }
    if (m_content)
        layout()->addWidget(m_content);
}

void declareLifecycleDetailScene(SceneRegistry &scenes, AppModel &root, LifecycleDetailWindow::Contents contents)
{
    Scene scene;
    scene.id = detailScene;
    scene.title = QStringLiteral("Quorl");
    scene.kind = SceneKind::windowGroup;
    scene.defaultSize = LifecycleDetailWindow::defaultWindowSize;
    scene.minimumSize = LifecycleDetailWindow::minimumWindowSize;
    scene.style = SceneStyle::hiddenTitleBar;
    QPointer<AppModel> model(&root);
    QPointer<SceneRegistry> registry(&scenes);
    scene.content = [model, registry, contents](const std::optional<WindowValue> &value) -> QWidget * {
        if (!value || !model || !value->value.canConvert<LifecycleDetailTarget>())
            return nullptr;
        const auto target = value->value.value<LifecycleDetailTarget>();
        return new ProjectScoped(*model, target.project, false,
                                 [target, contents, registry](AppModel &session, QWidget *parent) {
                                     return new LifecycleDetailWindow(session, target, contents, registry, parent);
                                 });
    };
    scenes.declare(std::move(scene));
}

} // namespace quorl
