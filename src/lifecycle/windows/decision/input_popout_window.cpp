#include "lifecycle/windows/decision/input_popout_window.h"

#include "app/model/app_model.h"
#include "platform/views/scene_registry.h"
#include "platform/views/window_value.h"
#include "window_kit/project_scene_content.h"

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
    QPointer<SceneRegistry> registry(&scenes);
    scene.content = projectSceneContent<InputPopoutTarget>(
        root, &InputPopoutTarget::project,
        [makeServices = std::move(makeServices), registry](AppModel &session, const InputPopoutTarget &target,
                                                           QWidget *parent) -> QWidget * {
            return new InputPopoutWindow(session, target, makeServices, registry, parent);
        });
    scenes.declare(std::move(scene));
}

void openDecisionWindow(SceneRegistry &scenes, const InputPopoutTarget &target)
{
    scenes.open(QStringLiteral("lifecycle-input"), windowValue(target));
}

} // namespace quorl
