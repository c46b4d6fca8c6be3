#pragma once

#include <QUuid>

#include <optional>
#include <string_view>

namespace quorl {

// The id that a stored text names: exactly the 36-character hyphenated form,
// hexadecimal digits of either case. Braces, blanks or any other form give
// none.
std::optional<QUuid> uuidFromText(std::string_view text);

} // namespace quorl
