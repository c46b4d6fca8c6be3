#include "app/agents/agent_client.h"
#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "conversations/conversation_opening.h"
#include "core/json/state_json.h"
#include "core/quorl_error.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/stretches/stretch_keeping.h"
#include "project/project_readme.h"
#include "project/setup_checks.h"
#include "record/operations/conversation_operations.h"
#include "record/operations/setup_finding_operations.h"
#include "record/project_store.h"
#include "record/sql_value.h"

namespace quorl {

namespace fs = std::filesystem;

QCoro::Task<std::shared_ptr<ConversationRuntime>> LifecycleEngine::open(ConversationRole role,
                                                                        std::optional<ConversationAbout> about,
                                                                        fs::path cwd, ConversationOpening opening,
                                                                        std::string title)
{
    const EngineRecord store = m_store;
    // The engine lets go of its app when its record closes; the work that
    // asked for the conversation then hears that the record closed.
    const auto present = [this, &store] {
        if (!store.isOpen())
            throw QuorlError(std::string(recordClosedSentence));
        if (!m_model)
            throw QuorlError("Quorl cannot open a conversation without its app.");
    };
    present();
    const fs::path project = m_project;
    if (role == ConversationRole::coordinator) {
        co_await requireReadmeForPlanner();
        present();
    }
    if (ConversationOpening::readsProject().contains(role) && !opening.project) {
        const auto readme = co_await ProjectReadme::readBeginning(project);
        opening.project = ProjectReadme::quote(readme);
    }
    present();

    std::optional<AgentToolSubject> subject;
    if (about)
        subject = AgentToolSubject{std::string(rawValue(about->kind)), storedUUID(about->id)};
    QPointer<AppModel> model = m_model;
    const auto runtime = model->createRoleConversation(role, subject, cwd, title);
    if (!runtime) {
        if (const auto &issue = model->issue())
            throw QuorlError(*issue);
        throw QuorlError("Quorl could not open the " + LifecycleEngine::title(role, false) + " conversation.");
    }
    // The row comes before the opening: a conversation the record cannot
    // hold is never set working, so nothing retries into a second agent.
    co_await roleConversationRow(store, runtime->id(), role, about);
    // Nor is one whose record closed while its row was written: nobody
    // could answer its calls, so its row is closed again.
    if (!store.isOpen()) {
        const QUuid id = runtime->id();
        auto closing = m_store.forBegunWork()->perform([id](StoreSession &session) { closeConversation(session, id); });
        co_await std::move(closing);
        throw QuorlError(std::string(recordClosedSentence));
    }
    if (!model)
        throw QuorlError("Quorl cannot open a conversation without its app.");
    model->sendOpening(*runtime, opening.text());
    m_stretches->watch(runtime);
    co_return runtime;
}

std::shared_ptr<ConversationRuntime> LifecycleEngine::runtime(const std::optional<QUuid> &id) const
{
    if (!id)
        return nullptr;
    auto found = firstRuntime(*id);
    if (!found)
        return nullptr;
    std::error_code error;
    if (!fs::is_directory(fs::path(found->record().project), error))
        return nullptr;
    return found;
}

bool LifecycleEngine::deliver(const std::string &text, const QUuid &to)
{
    AppModel *model = m_model.data();
    // A stopped engine, or a Quorl that quits, tells no agent anything more.
    if (!model || !isOpen() || model->shared().terminating)
        return false;
    const auto target = runtime(to);
    if (!target)
        return false;
    // The lifecycle's messages are Quorl's to send, whoever they speak for:
    // a failed one is never given to the person as their draft.
    DispatchRequest request(text, QuorlMessage{});
    request.permissionMode = target->permissionMode();
    request.id = uppercaseUUID(QUuid::createUuid());
    model->dispatchInput(*target, std::move(request));
    return true;
}

QCoro::Task<void> LifecycleEngine::requireReadmeForPlanner()
{
    const EngineRecord store = m_store;
    SetupChecks::Context context;
    context.project = m_project;
    const std::optional<std::string> reason = co_await SetupChecks::gap(SetupPart::readme, store, context);
    if (!reason)
        co_return;
    // Named first: GCC 12 destroys a capturing lambda twice when it is a
    // temporary of the co_await expression.
    auto asked = store->perform([why = *reason](StoreSession &session) {
        return askForSetup(session, SetupPart::readme, std::string(quorl::title(SetupPart::readme)), why, std::nullopt);
    });
    co_await std::move(asked);
    m_stretches->reloadSoon();
    throw QuorlError("The planner needs the README to say what the project is and what sets it apart. " + *reason
                     + ". Fill it in first: the project manager can write it with you.");
}

} // namespace quorl
