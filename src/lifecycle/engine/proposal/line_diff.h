#pragma once

#include "lifecycle/engine/proposal/proposal_document.h"

#include <cstddef>
#include <string>
#include <vector>

namespace quorl {

// The line diff of two plan texts, and its folding around the changes.
namespace LineDiff {

// The most cells of the longest-common-subsequence table the diff builds
// whole; larger pairs of texts are diffed a band of rows at a time, which
// gives the same lines in far less memory.
inline constexpr std::size_t tableCellLimit = 4'000'000;

// Every old line once, as same or removed, and every new line once, as same
// or added, in the order of both texts. Where both orders keep as many lines
// in common, removed lines come before added ones.
std::vector<ProposalDocument::DiffLine> lines(const std::string &oldText, const std::string &newText,
                                              std::size_t cellLimit = tableCellLimit);

// The lines within `context` of a change, each run of the others replaced by
// one "…" line; empty when nothing changed. `context` must not be negative.
std::vector<ProposalDocument::DiffLine> folded(const std::vector<ProposalDocument::DiffLine> &diff, int context);

} // namespace LineDiff

} // namespace quorl
