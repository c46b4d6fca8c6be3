#include "conversations/windows/conversation_scene.h"

#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "core/system_log.h"
#include "platform/views/scene_registry.h"
#include "window_kit/project_scoped.h"
#include "window_kit/unavailable_content.h"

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
        const std::string path = record.workflowProject.value_or(record.project);
        // Opened here at once when it can be; else the window's placeholder
        // opens it, or says why it cannot.
        model->openSession(path);
        const bool preview = target.preview;
        const auto inspector = target.inspector;
        return new ProjectScoped(*model, path, true,
                                 [runtime, preview, inspector, makeView, log](AppModel &session, QWidget *parent) {
                                     return new ConversationWindow(session, runtime, preview, inspector, makeView,
                                                                   log, parent);
                                 });
    };
    scenes.declare(std::move(scene));
}

} // namespace quorl
