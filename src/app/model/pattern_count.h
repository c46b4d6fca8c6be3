#pragma once

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace quorl {

// Gives the signed-in registry user's pattern count; none answers none.
using PatternCount = std::function<QCoro::Task<std::optional<int>>()>;

} // namespace quorl
