#pragma once

#include "app/model/observable_model.h"
#include "core/conversations/conversation_role.h"
#include "record/setup/setup_part.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quorl {

class AppModel;
class ConversationRuntime;

// Whether a project window shows its docked project manager; one per
// session, closed at first.
class ProjectManagerPanel : public ObservableModel {
    Q_OBJECT

public:
    using ObservableModel::ObservableModel;

    bool open() const { return m_open; }
    void setOpen(bool open)
    {
        if (open != m_open)
            assign(m_open, open);
    }

private:
    bool m_open = false;
};

// The request that starts the project's setup with the project manager.
struct FirstContact {
    FirstContact() = delete;
    static std::string request(std::optional<SetupPart> stage);
};

// The role's skill text without its frontmatter; throws when the bundled
// file cannot be read.
using SkillReader = std::function<std::optional<std::string>(ConversationRole)>;

// Asks the session's project manager: the request goes into its
// conversation, which is opened with its opening when there is none. None
// without a project, or when the conversation cannot be opened (the
// session's issue then says why).
std::shared_ptr<ConversationRuntime> askProjectManager(AppModel &model, const std::optional<std::string> &request,
                                                       const SkillReader &readSkill);
// Shows or hides the session's docked project manager: an open dock
// closes; a closed one opens once asking the project manager (which opens
// its conversation the first time) gives a conversation.
void toggleProjectManagerDock(AppModel &session);
// The first project-manager conversation in the project's list.
std::shared_ptr<ConversationRuntime> projectManagerConversation(const AppModel &model);

} // namespace quorl
