#include "screens/sample_approval.h"

#include <QUuid>

namespace quorl::testing {

Approval sampleApproval(const std::string &title, JSONValue detail, std::vector<JSONValue> questions,
                        std::optional<std::string> heldBy)
{
    Approval approval;
    approval.id = QUuid::createUuid();
    approval.requestID = JSONValue("request-" + title);
    approval.title = title;
    approval.detail = std::move(detail);
    approval.questions = std::move(questions);
    approval.heldBy = std::move(heldBy);
    return approval;
}

} // namespace quorl::testing
