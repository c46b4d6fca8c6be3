#pragma once

#include <string>
#include <string_view>

namespace quorl {

// A name or title inside a refusal, between typographic single quotes:
// ‘Checkout’.
std::string quotedName(std::string_view name);

} // namespace quorl
