#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorl {

// Text checks shared by record validators and store operations. `name` is
// the subject of the failure sentence as the person reads it ("A note").
struct Check {
    // Fails with name + " cannot be empty." when only whitespace remains.
    static void notBlank(std::string_view text, std::string_view name);
    // Fails with name + " must be one line." for any line break.
    static void oneLine(const std::optional<std::string> &text, std::string_view name);
};

} // namespace quorl
