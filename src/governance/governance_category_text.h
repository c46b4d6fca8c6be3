#pragma once

#include <string>
#include <vector>

namespace quorl {

// A pattern's categories as its draft keeps them: one line of ids
// separated by commas, which the category picker reads and rewrites.

// The ids in the order of the text, duplicates kept: split at every comma,
// each piece trimmed of spaces and tabs (not of line breaks), empty pieces
// dropped.
std::vector<std::string> governanceCategoryValues(const std::string &text);

// The text with `id` ticked or unticked: every occurrence goes, and a ticked
// id comes back once at the end; the rest is rebuilt from the values and
// joined with ", ", so ids outside the catalogue stay.
std::string governanceCategoryToggled(const std::string &text, const std::string &id, bool ticked);

} // namespace quorl
