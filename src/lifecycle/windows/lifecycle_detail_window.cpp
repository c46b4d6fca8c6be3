#include "lifecycle/windows/lifecycle_detail_window.h"

#include "app/model/app_model.h"
#include "platform/views/scene_registry.h"
#include "widgets/style/opening_focus.h"
#include "window_kit/project_scene_content.h"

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

const LifecycleDetailWindow::Content &LifecycleDetailWindow::Contents::of(LifecycleDetailTarget::Kind kind) const
{
    switch (kind) {
    case LifecycleDetailTarget::Kind::item:
        return item;
    case LifecycleDetailTarget::Kind::test:
        return test;
    case LifecycleDetailTarget::Kind::surface:
        break;
    }
    return surface;
}

LifecycleDetailWindow::LifecycleDetailWindow(AppModel &session, LifecycleDetailTarget target, Contents contents,
                                             SceneRegistry *scenes, QWidget *parent)
    : ProjectRecordWindow(session, target.project, minimumWindowSize, scenes,
                          [target, contents](AppModel &model, std::function<void()> close, QWidget *parent) -> QWidget * {
                              const Content &make = contents.of(target.kind);
                              return make ? make(model, target, std::move(close), parent) : nullptr;
                          },
                          parent)
{
    setObjectName(QStringLiteral("lifecycleDetail"));
    // A test or a surface comes with its record's read. An item's window
    // gives the keyboard itself, to its brief's first control or its
    // conversation, as each arrives.
    if (target.kind != LifecycleDetailTarget::Kind::item)
        focusFirstControlOnOpening(*this);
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
    QPointer<SceneRegistry> registry(&scenes);
    scene.content = projectSceneContent<LifecycleDetailTarget>(
        root, &LifecycleDetailTarget::project,
        [contents, registry](AppModel &session, const LifecycleDetailTarget &target, QWidget *parent) -> QWidget * {
            return new LifecycleDetailWindow(session, target, contents, registry, parent);
        },
        // A kind whose window is not there yet opens nothing.
        [contents](const LifecycleDetailTarget &target) { return bool(contents.of(target.kind)); });
    scenes.declare(std::move(scene));
}

} // namespace quorl
