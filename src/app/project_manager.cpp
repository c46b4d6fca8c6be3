#include "app/project_manager.h"

#include "app/agents/agent_client.h"
#include "app/conversations/conversation_runtime.h"
#include "app/detached_task.h"
#include "app/model/app_model.h"
#include "conversations/conversation_opening.h"
#include "core/json/state_json.h"
#include "core/quorl_error.h"
#include "core/text/blank_trimming.h"
#include "project/project_knowledge.h"

#include <QString>

namespace quorl {

std::string FirstContact::request(std::optional<SetupPart> stage)
{
    if (!stage)
        return "Set up this project: first contact, from the start.";
    return "Set up this project. Start at "
           + QString::fromStdString(std::string(title(*stage))).toLower().toStdString() + ".";
}

std::shared_ptr<ConversationRuntime> projectManagerConversation(const AppModel &model)
{
    for (const auto &runtime : model.projectConversations())
        if (runtime && runtime->record().role == ConversationRole::projectManager)
            return runtime;
    return nullptr;
}

std::shared_ptr<ConversationRuntime> askProjectManager(AppModel &model, const std::optional<std::string> &request,
                                                       const SkillReader &readSkill)
{
    if (!model.project())
        return nullptr;
    const std::string asked = request ? trimmedOfWhiteSpace(*request) : std::string();
    if (!asked.empty())
        startDetached(model.refreshProjectSetup({}));
    if (auto existing = projectManagerConversation(model)) {
        // Only the same request again is left unsent: a short "Yes." after
        // a longer message that ends with it is a new answer.
        const std::optional<std::string> last = existing->lastRequest();
        if (asked.empty() || last == asked)
            return existing;
        // The request is a button's words, Quorl's, asked on the person's
        // behalf: it reads as Quorl's and is never made their draft.
        DispatchRequest sending(asked, QuorlMessage{});
        sending.permissionMode = existing->permissionMode();
        sending.id = uppercaseUUID(QUuid::createUuid());
        model.dispatchInput(*existing, std::move(sending));
        return existing;
    }
    std::optional<std::string> skill;
    try {
        skill = readSkill(ConversationRole::projectManager);
    } catch (...) {
        model.setIssue("The project manager could not be opened: " + errorDescription(std::current_exception()));
        return nullptr;
    }
    const ProjectSetupState &setup = model.projectSetup();
    ConversationOpening opening;
    opening.role = ConversationRole::projectManager;
    opening.skill = std::move(skill);
    opening.project = setup.projectText;
    opening.record = setup.recordText();
    std::string message = opening.text();
    if (!asked.empty())
        message += "\n\n" + asked;
    auto created = model.createRoleConversation(ConversationRole::projectManager, std::nullopt, *model.project(),
                                                std::nullopt);
    if (!created)
        return nullptr;
    model.sendOpening(*created, message);
    return created;
}

std::shared_ptr<ConversationRuntime> AppModel::askProjectManager(const std::optional<std::string> &request)
{
    return quorl::askProjectManager(*this, request, [](ConversationRole role) { return ProjectKnowledge::skillBody(role); });
}

std::shared_ptr<ConversationRuntime> AppModel::askProjectManager(std::optional<SetupPart> stage)
{
    if (stage == SetupPart::scans || stage == SetupPart::queue)
        startDetached(refreshProjectSetup({*stage}));
    return askProjectManager(std::optional<std::string>(FirstContact::request(stage)));
}

std::shared_ptr<ConversationRuntime> AppModel::projectManagerConversation() const
{
    return quorl::projectManagerConversation(*this);
}

std::string AppModel::firstContactRequest(std::optional<SetupPart> stage)
{
    return FirstContact::request(stage);
}

void toggleProjectManagerDock(AppModel &session)
{
    ProjectManagerPanel &panel = session.projectManager();
    if (panel.open()) {
        panel.setOpen(false);
        return;
    }
    if (session.askProjectManager(std::optional<std::string>()))
        panel.setOpen(true);
}

ProjectManagerPanel &AppModel::projectManager() const
{
    if (!m_projectManager)
        m_projectManager = std::make_shared<ProjectManagerPanel>();
    return *m_projectManager;
}

} // namespace quorl
