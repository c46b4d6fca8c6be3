#pragma once

#include "record/store_enum.h"

#include <string_view>

namespace quorl {

// A part of project setup, in the order setup walks through them. A setup
// finding names exactly one.
enum class SetupPart { readme, patterns, scopes, tests, surfaces, environments, scans, queue };
QUORL_DECLARE_STORE_ENUM(SetupPart);

std::string_view title(SetupPart part);
// Where the person goes to set the part up; a setup finding stores it as
// its `where`.
std::string_view page(SetupPart part);

} // namespace quorl
