#pragma once

#include <string>
#include <vector>

namespace quorl {

// The texts joined by the separator, nothing before the first.
std::string joinedProposalTexts(const std::vector<std::string> &texts, const std::string &separator);

} // namespace quorl
