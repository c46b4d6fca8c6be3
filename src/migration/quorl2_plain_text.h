#pragma once

#include <string>

namespace quorl {
struct YAMLValue;
}

namespace quorl::Quorl2Migration {

// A frontmatter value's ordinary text form, untrimmed: a text as it is, an
// integer in decimal, a boolean as "true" or "false", a float or timestamp
// as written; empty for null, lists and mappings.
std::string plainText(const YAMLValue &value);

} // namespace quorl::Quorl2Migration
