#pragma once

#include <QUuid>

#include <functional>
#include <string>

namespace quorl {

// The decision window's value: one input of one project's record.
struct InputPopoutTarget {
    // The project folder's path.
    std::string project;
    QUuid input;

    bool operator==(const InputPopoutTarget &) const = default;
};

// Opens the decision window for a target; the host of a prompt gives it.
using DecisionOpener = std::function<void(const InputPopoutTarget &target)>;

} // namespace quorl
