#pragma once

#include "app/agents/permission_grant.h"

#include <QWidget>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace quorl {

struct Approval;

// What the details box of an approval shows, first match wins: the command
// with its folder, the folder changes are proposed in, or the whole detail
// as JSON; the reason last in every case.
struct ApprovalDetails {
    enum class Kind { command, grantRoot, json };

    Kind kind = Kind::json;
    std::string text;
    std::optional<std::string> folder;
    std::optional<std::string> reason;

    bool operator==(const ApprovalDetails &) const = default;

    static ApprovalDetails of(const JSONValue &detail);
};

// The panel in which the person answers an agent's request for permission.
// It only reports the choice: Decline and Allow Once through `respond`
// (always with no answers), a grant through `always` alone. Built anew for
// every state of the request; everything is disabled while it responds.
class ApprovalView final : public QWidget {
    Q_OBJECT

public:
    using Respond = std::function<void(bool allow, const std::map<std::string, std::string> &answers)>;
    // Empty: no grant is offered.
    using Always = std::function<void(const PermissionGrant &grant)>;

    ApprovalView(const Approval &approval, bool responding, Respond respond, Always always = {},
                 QWidget *parent = nullptr);

    // The grants offered, in the order of their buttons.
    const std::vector<PermissionGrant> &grants() const { return m_grants; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *details(const ApprovalDetails &shown);

    Respond m_respond;
    Always m_always;
    std::vector<PermissionGrant> m_grants;
};

} // namespace quorl
