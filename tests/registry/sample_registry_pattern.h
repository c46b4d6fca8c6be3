#pragma once

#include "registry/registry_pattern.h"

#include <optional>
#include <string>

namespace quorl::testing {

// A complete registry copy by author "u1" at version 2, for tests to adjust.
inline RegistryPattern sampleRegistryPattern(std::string name, std::optional<std::string> content)
{
    RegistryPattern pattern;
    pattern.id = "p1";
    pattern.name = std::move(name);
    pattern.version = 2;
    pattern.authorId = "u1";
    pattern.authorName = "Ann";
    pattern.visibility = "public";
    pattern.content = std::move(content);
    return pattern;
}

} // namespace quorl::testing
