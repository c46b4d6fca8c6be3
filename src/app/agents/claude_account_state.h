#pragma once

#include "core/json/json_value.h"

#include <exception>
#include <optional>
#include <string>

namespace quorl {

// The state of a Claude subscription account as last read for a slot.
struct ClaudeAccountState {
    enum class Status { unknown, signedIn, signedOut, expired, failed };

    Status status = Status::unknown;
    // Why the read failed; set only with `failed`.
    std::string failure;
    std::optional<std::string> email;
    std::optional<std::string> plan;
    std::optional<std::string> organization;
    bool checking = false;

    bool operator==(const ClaudeAccountState &) const = default;

    std::string label() const;

    // The signed-in state an "account/read" reply describes.
    static ClaudeAccountState from(const JSONValue &reply);
    // Classifies a failed read: a description that asks for a sign-in is a
    // sign-out, or an expired login while the command-line tool still holds
    // one; anything else is a plain failure.
    static ClaudeAccountState failed(const std::string &description, bool cliHasLogin);
    static ClaudeAccountState failed(std::exception_ptr error, bool cliHasLogin);
    // Whether a failure's description asks for a sign-in.
    static bool asksToSignIn(const std::string &description);
};

} // namespace quorl
