#include "app/agents/agent_answers.h"

#include "app/agents/claude_bridge_requests.h"
#include "app/agents/codex_requests.h"
#include "app/agents/permission_grant.h"
#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "core/conversations/subscription_policy.h"
#include "core/json/state_json.h"
#include "core/quorl_error.h"
#include "core/rpc/rpc_connection.h"

#include <QPointer>

namespace quorl {
namespace {

const Approval *findApproval(const ConversationRuntime &runtime, const QUuid &id)
{
    for (const Approval &approval : runtime.approvals())
        if (approval.id == id)
            return &approval;
    return nullptr;
}

void setResponseError(ConversationRuntime &runtime, const QUuid &id, std::optional<std::string> error)
{
    Approvals approvals = runtime.approvals();
    for (Approval &approval : approvals)
        if (approval.id == id)
            approval.responseError = error;
    runtime.setApprovals(std::move(approvals));
}

void removeApproval(ConversationRuntime &runtime, const QUuid &id)
{
    Approvals remaining;
    for (const Approval &approval : runtime.approvals())
        if (approval.id != id)
            remaining.push_back(approval);
    runtime.setApprovals(std::move(remaining));
}

QCoro::Task<void> sendAnswer(QPointer<AppModel> model, std::weak_ptr<ConversationRuntime> weak, QUuid id,
                             bool allow, std::map<std::string, std::string> answers,
                             std::optional<PermissionGrant> grant)
{
    std::exception_ptr failure;
    {
        const auto runtime = weak.lock();
        if (!model || !runtime)
            co_return;
        const Approval *pending = findApproval(*runtime, id);
        if (pending && runtime->record().provider == Provider::claude) {
            const AgentRequest request = ClaudeBridgeRequests::approvalRespond(*pending, allow, answers, grant);
            RPCConnection &claude = model->claude();
            try {
                co_await claude.request(request.method, request.params);
            } catch (...) {
                failure = std::current_exception();
            }
        } else if (pending) {
            try {
                const JSONValue result =
                    pending->codexQuestions
                        ? pending->codexQuestions->response(allow, answers)
                        : JSONValue::makeObject({{"decision", CodexApprovalDecision::resolve(
                                                                  allow, pending->detail["availableDecisions"])}});
                model->codex().write(JSONValue::makeObject({{"id", pending->requestID}, {"result", result}}));
                runtime->closedCodexRequestIDs.insert(pending->requestID.formatted());
            } catch (...) {
                failure = std::current_exception();
            }
        }
    }
    const auto runtime = weak.lock();
    if (!runtime)
        co_return;
    if (findApproval(*runtime, id)) {
        if (failure) {
            setResponseError(*runtime, id,
                             "Response not confirmed: " + errorDescription(failure) + " Your answers are still here.");
        } else {
            removeApproval(*runtime, id);
            if (model)
                model->noteActivity(*runtime, model->services().clock.now(), false);
        }
    }
    auto responding = runtime->respondingApprovals();
    responding.erase(id);
    runtime->setRespondingApprovals(std::move(responding));
}

} // namespace

std::optional<QCoro::Task<void>> answerApproval(AppModel &model, const std::shared_ptr<ConversationRuntime> &runtime,
                                                QUuid approval, bool allow,
                                                std::map<std::string, std::string> answers,
                                                std::optional<PermissionGrant> grant)
{
    const Approval *pending = findApproval(*runtime, approval);
    if (!pending || pending->heldBy)
        return std::nullopt;
    auto responding = runtime->respondingApprovals();
    if (!responding.insert(approval).second)
        return std::nullopt;
    runtime->setRespondingApprovals(std::move(responding));
    setResponseError(*runtime, approval, std::nullopt);
    return sendAnswer(QPointer<AppModel>(&model), runtime, approval, allow, std::move(answers), std::move(grant));
}

void rejectUnknown(AppModel &model, const JSONValue &message)
{
    try {
        model.codex().write(CodexRequests::refusal(message["id"]));
    } catch (...) {
        // The agent sees no answer; nothing else depends on it.
    }
}

QCoro::Task<void> interruptWork(AppModel &model, ConversationRuntime &runtime)
{
    QPointer<ConversationRuntime> guard(&runtime);
    if (runtime.record().provider == Provider::claude) {
        const AgentRequest request = ClaudeBridgeRequests::turnInterrupt(runtime.id());
        co_await model.claude().request(request.method, request.params);
        if (guard)
            guard->setApprovals({});
        co_return;
    }
    const auto &session = runtime.record().sessionID;
    const auto &turn = runtime.turnID();
    if (!session || !turn)
        co_return;
    const AgentRequest request = CodexRequests::turnInterrupt(*session, *turn);
    co_await model.codex().request(request.method, request.params);
    if (!guard)
        co_return;
    for (const Approval &approval : guard->approvals())
        guard->closedCodexRequestIDs.insert(approval.requestID.formatted());
    guard->setApprovals({});
}

void closeCodexRequests(ConversationRuntime &runtime, const std::function<bool(const Approval &)> &matches)
{
    Approvals remaining;
    for (const Approval &approval : runtime.approvals()) {
        if (matches(approval))
            runtime.closedCodexRequestIDs.insert(approval.requestID.formatted());
        else
            remaining.push_back(approval);
    }
    if (remaining.size() != runtime.approvals().size())
        runtime.setApprovals(std::move(remaining));
}

} // namespace quorl
