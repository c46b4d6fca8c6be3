#pragma once

#include "core/time/date.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace quorl {

// Claude's last refusal of a slot's account.
struct ClaudeRefusal {
    std::optional<std::string> email;
    std::string message;
    Date at;

    bool operator==(const ClaudeRefusal &) const = default;

    // The error codes that refuse the account itself.
    static constexpr std::array<std::string_view, 6> accountCodes{
        "authentication_failed", "oauth_org_not_allowed", "account_on_hold",
        "verification_required", "billing_error",         "cloud_credential_error",
    };

    static bool isAccountCode(std::string_view code);
    static std::string messageFor(const std::string &code, const std::optional<std::string> &text);
};

// What the status bar shows for a slot that cannot work as it is.
struct ClaudeAccountProblem {
    std::string shortText;
    std::string detail;

    bool operator==(const ClaudeAccountProblem &) const = default;
};

} // namespace quorl
