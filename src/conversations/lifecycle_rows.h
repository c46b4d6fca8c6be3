#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorl {

enum class StretchKind;

// A token count in short form: the number below 1,000 (a negative count as
// 0), whole thousands with "k" below 999,500, "1.0M" below a million,
// otherwise millions with one decimal and "M".
std::string shortTokenCount(std::int64_t count);

// The title a stretch kind is shown with ("Waiting for input").
std::string stretchTitle(StretchKind kind);

// The first of the non-empty lines of a text, trimmed and without a leading
// list marker ("1.", "2)", "-", "*" or "•" and the spaces after it).
std::optional<std::string> firstDetailLine(std::string_view text);

// The path with a leading home folder written as "~". Only a prefix that
// ends at a folder boundary counts, so "/home/ann" never shortens
// "/home/anna" and a home folder named again deeper in the path stays.
std::string homeAbbreviated(std::string_view path, std::string_view home);

} // namespace quorl
