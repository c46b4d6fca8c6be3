#pragma once

#include "core/quorl_error.h"

#include <functional>
#include <string>

namespace quorl::testing {

// The sentence of the QuorlError that the action throws; empty when it
// throws none.
inline std::string failureOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const QuorlError &error) {
        return error.message();
    }
    return {};
}

} // namespace quorl::testing
