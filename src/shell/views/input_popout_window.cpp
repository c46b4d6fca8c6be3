#include "shell/views/input_popout_window.h"

#include "app/model/app_model.h"
#include "lifecycle/pages/project_manager_host.h"
#include "platform/views/layout_emptying.h"
#include "platform/views/scene_registry.h"
#include "platform/views/window_value.h"
#include "record/project_store.h"
#include "shell/views/project_scoped.h"

#include <QVBoxLayout>

namespace quorl {

InputPopoutWindow::InputPopoutWindow(AppModel &session, InputPopoutTarget target,
                                     std::function<DecisionServices()> makeServices, SceneRegistry *scenes,
                                     QWidget *parent)
    : QWidget(parent), m_session(&session), m_target(std::move(target)), m_makeServices(std::move(makeServices))
{
    setObjectName(QStringLiteral("inputPopoutWindow"));
    setMinimumSize(minimumWindowSize);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    ProjectManagerHost::install(this, session, scenes);
    followChanges(this, session, [this] { evaluate(); });
    evaluate();
}

void InputPopoutWindow::evaluate()
{
    if (!m_session)
        return;
    const std::shared_ptr<ProjectStore> &record = m_session->record();
    const RecordWindowBody now =
        recordWindowBody(m_session->project(), bool(record), m_session->recordIssue(), m_target.project);
    // The view keeps what it loaded: only another body, another issue or
    // another record makes a new one.
    if (m_built == now && m_issue == m_session->recordIssue() && m_record == record.get())
        return;
    m_built = now;
    m_shown = now;
    m_issue = m_session->recordIssue();
    m_record = record.get();
    emptyLayout(*layout());
    m_content = nullptr;
    switch (now) {
    case RecordWindowBody::content:
        m_content = new InputPopout(*m_session, record, m_target.input, true, [this] { window()->close(); },
                                    m_makeServices(), this);
        break;
    case RecordWindowBody::recordIssue:
    case RecordWindowBody::notOpen:
        m_content = recordWindowIssue(now, m_issue, this);
        break;
    }
    layout()->addWidget(m_content);
}

void declareInputPopoutScene(SceneRegistry &scenes, AppModel &root, std::function<DecisionServices()> makeServices)
{
    Scene scene;
    scene.id = QStringLiteral("lifecycle-input");
    scene.title = QStringLiteral("Input");
    scene.kind = SceneKind::windowGroup;
    scene.defaultSize = InputPopoutWindow::defaultWindowSize;
    scene.minimumSize = InputPopoutWindow::minimumWindowSize;
    scene.style = SceneStyle::hiddenTitleBar;
    QPointer<AppModel> model(&root);
    QPointer<SceneRegistry> registry(&scenes);
    scene.content = [model, registry, makeServices = std::move(makeServices)](
                        const std::optional<WindowValue> &value) -> QWidget * {
        if (!value || !model || !value->value.canConvert<InputPopoutTarget>())
            return nullptr;
        const auto target = value->value.value<InputPopoutTarget>();
        return new ProjectScoped(*model, target.project, false,
                                 [target, makeServices, registry](AppModel &session, QWidget *parent) {
                                     return new InputPopoutWindow(session, target, makeServices, registry, parent);
                                 });
    };
    scenes.declare(std::move(scene));
}

void openDecisionWindow(SceneRegistry &scenes, const InputPopoutTarget &target)
{
    scenes.open(QStringLiteral("lifecycle-input"), windowValue(target));
}

} // namespace quorl
