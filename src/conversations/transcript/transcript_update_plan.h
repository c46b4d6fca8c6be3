#pragma once

#include "conversations/transcript/transcript_entry.h"

#include <QStringView>

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quorl {

// The pure steps of one incremental transcript update: how much of the last
// rendering stays, where the scroll position goes, and where old text
// positions land in the new text. Positions are UTF-16 offsets.
namespace TranscriptUpdatePlan {

using OpenTest = std::function<bool(const std::string &id)>;

// Whether an entry's rendering depends on whether it is open.
bool looksOpenDependent(const TranscriptEntry &entry);

// How many leading entries keep their rendering: equal entries whose open
// state, where it matters, is unchanged. None when the media changed.
std::size_t keptPrefix(std::span<const SharedTranscriptEntry> before, std::span<const SharedTranscriptEntry> after,
                       const OpenTest &wasOpen, const OpenTest &isOpen, bool mediaChanged);

struct ScrollSituation {
    bool documentMode = false;
    bool emptyText = false;
    // Pinned to the tail with nothing selected.
    bool following = false;
    bool restyle = false;
    // The restyle comes from the media alone, not from an open state.
    bool mediaOnly = false;
};

struct ScrollPlan {
    bool followTail = false;
    bool takeAnchor = false;

    bool operator==(const ScrollPlan &) const = default;
};

ScrollPlan plan(const ScrollSituation &situation);

// The common prefix and suffix of one entry's old and new plain text.
struct TextComparison {
    int prefix = 0;
    int suffix = 0;
    int oldLength = 0;
    int newLength = 0;

    bool operator==(const TextComparison &) const = default;
};

TextComparison compare(QStringView before, QStringView after);

// Maps positions of the text before an update into the text after it,
// entry by entry.
class Remap {
public:
    Remap(std::span<const SharedTranscriptEntry> before, const std::vector<int> &beforeLengths,
          std::span<const SharedTranscriptEntry> after, const std::vector<int> &afterLengths,
          std::map<std::string, TextComparison> comparisons);

    // Nothing when the old position's entry is gone. A position in an entry
    // that now renders empty goes to the entry's start.
    std::optional<int> operator()(int index) const;

private:
    // Each old entry's id and length, in text order.
    std::vector<std::pair<std::string, int>> m_before;
    std::map<std::string, std::pair<int, int>> m_afterRanges;
    std::map<std::string, TextComparison> m_comparisons;
};

} // namespace TranscriptUpdatePlan

} // namespace quorl
