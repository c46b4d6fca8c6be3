#pragma once

#include "record/types/input.h"

#include <vector>

namespace quorl {

// The order in which the person's open inputs are listed: those that hold
// something up first, and inputs about one surface together.
struct NeedsYou {
    static bool holdsSomethingUp(const Input &input);
    // The open inputs of `inputs`, in that order.
    static std::vector<Input> order(const std::vector<Input> &inputs);
    // The same in place, for a reader that copies none of them.
    static std::vector<const Input *> inOrder(const std::vector<Input> &inputs);
};

} // namespace quorl
