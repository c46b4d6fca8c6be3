#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorl {

enum class StretchKind;
struct ThemeColour;

// The title a stretch kind is shown with ("Waiting for input").
std::string stretchTitle(StretchKind kind);
// The colour a stretch of the kind is filled with, in both appearances;
// a closed stretch is fully transparent, drawn as stripes where it shows.
ThemeColour stretchFill(StretchKind kind);

// The first of the non-empty lines of a text, trimmed and without a leading
// list marker ("1.", "2)", "-", "*" or "•" and the spaces after it).
std::optional<std::string> firstDetailLine(std::string_view text);

// The path with a leading home folder written as "~". Only a prefix that
// ends at a folder boundary counts, so "/home/ann" never shortens
// "/home/anna" and a home folder named again deeper in the path stays.
std::string homeAbbreviated(std::string_view path, std::string_view home);

} // namespace quorl
