#include "app/agents/agent_client.h"
#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "core/conversations/conversation_repository.h"
#include "core/quorl_error.h"
#include "core/text/utf8_text.h"
#include "governance/governance_authoring.h"

namespace quorl {
namespace fs = std::filesystem;

std::shared_ptr<ConversationRuntime> AppModel::documentConversation(const GovernanceItem &item,
                                                                    const fs::path &project) const
{
    const std::string folder = governanceStandardizedPath(project);
    const std::string document = governanceDocumentPath(item, project);
    std::shared_ptr<ConversationRuntime> best;
    for (const auto &runtime : conversations()) {
        const Conversation &record = runtime->record();
        if (record.document != document || governanceStandardizedPath(record.project) != folder)
            continue;
        // Only a strictly later key replaces the best, so on a tie the one
        // earlier in the list stays.
        if (!best || record.recency() > best->record().recency())
            best = runtime;
    }
    return best;
}

std::shared_ptr<ConversationRuntime> AppModel::openDocumentConversation(const GovernanceItem &item,
                                                                        const fs::path &project)
{
    if (auto found = documentConversation(item, project))
        return found;
    if (!m_repository) {
        setIssue(std::string(storageUnavailable));
        return nullptr;
    }
    Conversation record =
        Conversation::create(Provider::claude, governanceStandardizedPath(project), m_services->clock.now());
    // A name taken from a file name may be no UTF-8, which the saved list
    // cannot hold.
    record.title = replacingInvalidUTF8(item.name);
    record.role = ConversationRole::adhoc;
    record.document = governanceDocumentPath(item, project);
    auto created = std::make_shared<ConversationRuntime>(record, m_services->clock);
    created->apply(agentDefaults(ConversationRole::adhoc, Provider::claude));
    try {
        persist(*created);
    } catch (...) {
        setIssue(errorDescription(std::current_exception()));
        return nullptr;
    }
    RuntimeList list = conversations();
    list.insert(list.begin(), created);
    // The shared list tells its host, which reads the conversation's local
    // state and re-arms attention.
    m_shared->setConversations(std::move(list));
    return created;
}

std::shared_ptr<ConversationRuntime> AppModel::writeDocument(const GovernanceItem &item, const fs::path &project,
                                                             const std::string &turn)
{
    auto runtime = openDocumentConversation(item, project);
    if (!runtime)
        return nullptr;
    // Quorl's words around the person's brief: shown as Quorl's, and never
    // given to the person as their draft. Delivery and its failures show in
    // the conversation itself, which offers to start a turn that could not
    // start again.
    DispatchRequest request(turn, QuorlMessage{});
    sendStartingTurn(*runtime, std::move(request));
    return runtime;
}

void AppModel::documentMoved(const fs::path &from, const GovernanceItem &to, const fs::path &project)
{
    const std::string root = governanceStandardizedPath(project) + "/";
    if (!governanceStandardizedPath(from).starts_with(root))
        return;
    const std::string oldDocument = governanceDocumentPath(from, project);
    const std::string newDocument = governanceDocumentPath(to, project);
    for (const auto &runtime : conversations()) {
        const Conversation &current = runtime->record();
        if (current.document != oldDocument || governanceStandardizedPath(current.project) + "/" != root)
            continue;
        Conversation record = current;
        record.document = newDocument;
        record.title = replacingInvalidUTF8(to.name);
        runtime->setRecord(std::move(record));
        try {
            persist(*runtime);
        } catch (...) {
            // The conversation keeps its new path and title in memory; the
            // others still move.
            setIssue(errorDescription(std::current_exception()));
        }
    }
}

} // namespace quorl
