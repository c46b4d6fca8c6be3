#include "shell/views/conversation_scene.h"

#include "app/app_model.h"
#include "app/conversation_runtime.h"
#include "core/system_log.h"
#include "platform/views/scene_registry.h"
#include "shell/views/unavailable_content.h"

#include <QPointer>

namespace quorl {

namespace {

std::shared_ptr<ConversationRuntime> runtimeOf(const AppModel &root, const QUuid &id)
{
    for (const auto &runtime : root.conversations())
        if (runtime->id() == id)
            return runtime;
    return nullptr;
}

} // namespace

void declareConversationScene(SceneRegistry &scenes, AppModel &root, ConversationWindow::ViewFactory makeView,
                              ConversationWindow::SystemLog log)
{
    Scene scene;
    scene.id = QStringLiteral("conversation");
    scene.title = QStringLiteral("Conversation");
    scene.kind = SceneKind::windowGroup;
    scene.defaultSize = QSize(1100, 820);
    scene.minimumSize = ConversationWindow::minimumWindowSize;
    scene.style = SceneStyle::hiddenTitleBar;
    if (!log)
        log = [](const std::string &line) { writeSystemLog(SystemLogLevel::standard, "windows", line); };
    QPointer<AppModel> model(&root);
    scene.content = [model, makeView = std::move(makeView),
                     log = std::move(log)](const std::optional<WindowValue> &value) -> QWidget * {
        if (!value || !model || !value->value.canConvert<ConversationWindowTarget>())
            return nullptr;
        const auto target = value->value.value<ConversationWindowTarget>();
        const auto runtime = runtimeOf(*model, target.id);
        if (!runtime)
            return new UnavailableContent(QStringLiteral("Conversation unavailable"), QStringLiteral("bubble.left"),
                                          QStringLiteral("This conversation is no longer in Quorl’s storage."));
        const Conversation &record = runtime->record();
        AppModel *session = model->openSession(record.workflowProject.value_or(record.project));
        if (!session)
            return new UnavailableContent(QStringLiteral("Conversation unavailable"), QStringLiteral("bubble.left"),
                                          QStringLiteral("The project folder is unavailable."));
        return new ConversationWindow(*session, runtime, target.preview, target.inspector, makeView, log);
    };
    scenes.declare(std::move(scene));
}

} // namespace quorl
