#include "shell/views/input_popout_window.h"

#include "app/model/app_model.h"
#include "platform/views/scene_registry.h"
#include "platform/views/window_value.h"
#include "shell/views/project_scoped.h"

namespace quorl {

InputPopoutWindow::InputPopoutWindow(AppModel &session, InputPopoutTarget target,
                                     std::function<DecisionServices()> makeServices, SceneRegistry *scenes,
                                     QWidget *parent)
    : ProjectRecordWindow(session, target.project, minimumWindowSize, scenes,
                          [input = target.input, makeServices](AppModel &model, std::function<void()> close,
                                                               QWidget *parent) -> QWidget * {
                              return new InputPopout(model, model.record(), input, true, std::move(close),
                                                     makeServices(), parent);
                          },
                          parent)
{
    setObjectName(QStringLiteral("inputPopoutWindow"));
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
