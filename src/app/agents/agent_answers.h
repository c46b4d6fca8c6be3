#pragma once

#include "app/agents/permission_grant.h"
#include "core/json/json_value.h"

#include <QCoro/QCoroTask>
#include <QUuid>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace quorl {

class AppModel;
class ConversationRuntime;
struct Approval;

// Sends the person's answer to a pending approval of the runtime. Returns
// the task that sends it, or none when the approval is gone, held by
// another role, or already being answered. An answer the back-end does not
// confirm leaves the approval in place with its response error.
std::optional<QCoro::Task<void>> answerApproval(AppModel &model, const std::shared_ptr<ConversationRuntime> &runtime,
                                                QUuid approval, bool allow,
                                                std::map<std::string, std::string> answers,
                                                std::optional<PermissionGrant> grant);

// Refuses one Codex server request the application does not handle; a
// failed write is ignored.
void rejectUnknown(AppModel &model, const JSONValue &message);

// Interrupts the conversation's running turn; once the back-end confirmed,
// its pending requests can no longer be answered and are dropped.
QCoro::Task<void> interruptWork(AppModel &model, ConversationRuntime &runtime);

// Withdraws the pending Codex requests that match, remembering their ids
// as closed so they are never shown again.
void closeCodexRequests(ConversationRuntime &runtime, const std::function<bool(const Approval &)> &matches);

} // namespace quorl
