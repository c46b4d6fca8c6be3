#pragma once

#include <QString>

namespace quorl {

// Whether `lhs` comes before `rhs` as a file manager lists names: case is
// ignored and runs of digits compare by their value, so "a2" precedes "a10".
// The collator's own numeric mode is not relied on, since without ICU it
// compares digits one by one.
bool namesInOrder(const QString &lhs, const QString &rhs);

} // namespace quorl
