#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "app/recent_projects.h"
#include "core/conversations/conversation.h"
#include "core/quorl_error.h"
#include "record/vocabulary/text_trimming.h"

namespace quorl {

std::string AppModel::projectName() const
{
    if (!m_project)
        return "Quorl";
    // The recent projects' entry carries the name the settings file gives;
    // it is read off the main thread and published whenever it changes.
    for (const RecentProject &entry : m_shared->recentProjects())
        if (entry.path == m_project->string())
            return entry.name;
    std::filesystem::path folder = m_project->lexically_normal();
    if (!folder.has_filename())
        folder = folder.parent_path();
    const std::string name = folder.filename().string();
    return name.empty() ? folder.string() : name;
}

void AppModel::rename(ConversationRuntime &runtime, const std::string &name)
{
    const std::string trimmed = trimmedOfWhitespaceAndLineBreaks(name);
    if (trimmed.empty()) {
        setIssue("Give the conversation a name.");
        return;
    }
    const std::string old = runtime.record().title;
    Conversation record = runtime.record();
    record.title = trimmed;
    runtime.setRecord(std::move(record));
    try {
        persist(runtime);
    } catch (...) {
        Conversation restored = runtime.record();
        restored.title = old;
        runtime.setRecord(std::move(restored));
        setIssue("Name could not be saved: " + errorDescription(std::current_exception()));
        return;
    }
    Q_EMIT willChange();
}

void AppModel::togglePin(ConversationRuntime &runtime)
{
    const std::optional<bool> old = runtime.record().pinned;
    Conversation record = runtime.record();
    record.pinned = !old.value_or(false);
    runtime.setRecord(std::move(record));
    try {
        persist(runtime);
    } catch (...) {
        Conversation restored = runtime.record();
        restored.pinned = old;
        runtime.setRecord(std::move(restored));
        setIssue("Pin could not be saved: " + errorDescription(std::current_exception()));
        return;
    }
    Q_EMIT willChange();
}

} // namespace quorl
