#pragma once

#include <cstddef>
#include <functional>
#include <vector>

class QTextDocument;

namespace quorl {

struct TranscriptEntry;

// Renders `count` entries, `entryAt(0)` first, at the end of the document
// and gives the length of each one's text; fewer once `enough` holds after
// one. When the entry the first follows is not in the text, `before` is
// that entry: it is rendered first and taken out again, so that the text
// reads as it would in one pass over every entry. Text after other text
// begins with the line feed of its first paragraph; that of `before`
// stays, for the first entry.
std::vector<int> renderEntryRun(QTextDocument &into, std::size_t count,
                                const std::function<const TranscriptEntry &(std::size_t)> &entryAt,
                                const TranscriptEntry *before,
                                const std::function<void(QTextDocument &, const TranscriptEntry &)> &render,
                                const std::function<bool()> &enough = {});

} // namespace quorl
