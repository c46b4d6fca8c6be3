#include "conversations/views/conversation_subject_window.h"

#include "app/conversations/conversation_runtime.h"
#include "conversations/folder_containment.h"
#include "core/json/state_json.h"
#include "platform/views/scene_registry.h"

namespace quorl {

namespace fs = std::filesystem;

namespace {

std::optional<GovernanceWindowTarget> documentTarget(const fs::path &project, const std::string &document)
{
    const fs::path folder = project.lexically_normal();
    const fs::path file = (folder / document).lexically_normal();
    const fs::path resolvedFolder = resolvedPath(folder);
    const fs::path resolvedFile = resolvedPath(file);
    if (!liesBelow(resolvedFile, resolvedFolder))
        return std::nullopt;
    const fs::path patterns = resolvedPath(folder / ConversationSubjectWindow::patternsFolder);
    const GovernanceKind kind = liesBelow(resolvedFile, patterns) ? GovernanceKind::patterns
                                                                  : GovernanceKind::principles;
    return GovernanceWindowTarget{folder, kind, file};
}

} // namespace

QString ConversationSubjectWindow::sceneId(const Target &target)
{
    static const char *const ids[] = {"lifecycle-work", "lifecycle-detail", "governance", "conversation"};
    return QString::fromLatin1(ids[target.index()]);
}

ConversationSubjectWindow::Target ConversationSubjectWindow::target(const ConversationRuntime &runtime, bool preview)
{
    const Conversation &record = runtime.record();
    const std::string project = record.workflowProject.value_or(record.project);
    const ConversationWindowTarget fallback{runtime.id(), preview, std::nullopt};
    if (record.document) {
        if (auto document = documentTarget(project, *record.document))
            return *document;
        return fallback;
    }
    if (!record.subject)
        return fallback;
    const std::optional<QUuid> id = parseUUID(record.subject->id);
    if (!id)
        return fallback;
    const std::string &kind = record.subject->kind;
    if (kind == "story")
        return WorkPopoutTarget{project, std::nullopt, *id, std::nullopt, std::nullopt};
    if (kind == "epic")
        return WorkPopoutTarget{project, *id, std::nullopt, EpicSection{EpicSection::Kind::coordinator, std::nullopt},
                                std::nullopt};
    if (kind == "item")
        return LifecycleDetailTarget{project, LifecycleDetailTarget::Kind::item, *id, std::nullopt};
    return fallback;
}

void ConversationSubjectWindow::open(const Target &target, const ConversationWindowTarget &fallback,
                                     SceneRegistry &scenes)
{
    const QString id = sceneId(target);
    if (!scenes.scene(id)) {
        openConversation(scenes, fallback.id, fallback.preview);
        return;
    }
    std::visit([&](const auto &value) { scenes.open(id, windowValue(value)); }, target);
}

void ConversationSubjectWindow::openConversation(SceneRegistry &scenes, const QUuid &conversation, bool preview)
{
    scenes.open(QStringLiteral("conversation"), windowValue(ConversationWindowTarget{conversation, preview, std::nullopt}));
}

} // namespace quorl
