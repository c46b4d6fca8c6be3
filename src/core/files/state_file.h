#pragma once

#include "core/json/json_value.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quorl {

// The whole content of a small state file; none when nothing exists at the
// path. Throws QuorlError when something exists but cannot be read.
std::optional<std::string> readStateFile(const std::filesystem::path &path);

// Creates the file's folder with its missing parents and replaces the file
// atomically, so a reader sees the old or the new content, never a part.
// Throws QuorlError with the reason.
void writeStateFile(const std::filesystem::path &path, std::string_view bytes);

// Pretty-printed JSON with the keys of every object sorted, ending in a line
// feed: the form of every state file a person may open. Throws JSONError
// when the value cannot be written.
std::string prettyStateJSON(const JSONValue &value);

} // namespace quorl
