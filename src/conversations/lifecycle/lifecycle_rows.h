#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorl {

enum class StretchKind;
struct ThemeColour;

// The title a stretch kind is shown with ("Waiting for input").
std::string stretchTitle(StretchKind kind);
// The colour a stretch of the kind is filled with, in both appearances;
// a closed stretch is fully transparent, drawn as stripes where it shows.
ThemeColour stretchFill(StretchKind kind);

// A list an agent wrote, as plain lines: split at every line break, each
// trimmed of line space and stripped of one leading list marker ("1.",
// "2)", "-", "*" or "•" and the white space after it), empty ones dropped.
// The decision view's input detail reads lists this way too.
std::vector<std::string> detailLines(std::string_view text);

// The path with a leading home folder written as "~". Only a prefix that
// ends at a folder boundary counts, so "/home/ann" never shortens
// "/home/anna" and a home folder named again deeper in the path stays.
std::string homeAbbreviated(std::string_view path, std::string_view home);

} // namespace quorl
