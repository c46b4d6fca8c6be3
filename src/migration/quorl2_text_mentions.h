#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorl::Quorl2Migration {

// For each of the needles, whether it occurs in the text. One pass over the
// text and one over the needles (an Aho-Corasick automaton): a story may
// list thousands of attachments beside megabytes of text, and a search of
// the whole text for each of them took their product.
std::vector<bool> mentionedIn(std::string_view text, const std::vector<std::string> &needles);

} // namespace quorl::Quorl2Migration
