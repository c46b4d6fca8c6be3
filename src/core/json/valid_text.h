#pragma once

#include "core/json/json_value.h"

namespace quorl {

// The value with every string and member name made well-formed UTF-8, each
// ill-formed run of bytes replaced by U+FFFD, so that it can be written as
// JSON text: text read from elsewhere, such as a record row written by hand,
// may hold bytes that are no UTF-8 at all.
JSONValue withValidText(JSONValue value);

} // namespace quorl
