#pragma once

#include "conversations/transcript/transcript_grouping.h"

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace quorl {

// What a transcript shows of its entries, worked out again only from the
// last entry drawn on its own before the first change: a long
// conversation that grows at its end would otherwise be copied, compacted
// and grouped whole at every streamed word.
//
// The entries before that cut give the same visible entries alone as in
// the whole list, as long as nothing after the cut refers back across it
// (a question's result, a sub-agent step under an earlier tool call) and
// nothing before it waits for a later entry (a step or result whose tool
// call has not come). When that does not hold, or the open state changed,
// the whole list is grouped again.
class TranscriptVisibleCache {
public:
    struct Shown {
        // How many of the last visible entries stay as they were.
        std::size_t reused = 0;
        // The visible entries that follow them.
        SharedTranscriptEntries tail;
    };

    // The visible entries of `entries`, as TranscriptGrouping::visibleEntries
    // gives them, when the first `unchanged` entries are those of the last
    // call and that call's visible entries are still at hand.
    Shown visible(const SharedTranscriptEntries &entries, std::size_t unchanged, const TranscriptGrouping::OpenState &expanded,
                  bool working, bool revealAll);

    struct Opening {
        // Where the entries that open the list begin; those before it
        // group alone too.
        std::size_t cut = 0;
        SharedTranscriptEntries visible;
    };
    // The visible entries from a cut near the end of `entries` on, for a
    // long list that opens at its end: the entries from there on show at
    // least `count` entries and group alone as they do in the whole list.
    // None when no such cut is found near the end. The cache holds no cut
    // afterwards, so the next call groups every entry.
    std::optional<Opening> lastVisible(const SharedTranscriptEntries &entries, std::size_t count,
                                                 const TranscriptGrouping::OpenState &expanded, bool working,
                                                 bool revealAll);
    // The same from a cut found already by soundCut().
    Opening openAt(const SharedTranscriptEntries &entries, std::size_t cut, const TranscriptGrouping::OpenState &expanded,
                   bool working, bool revealAll);
    // The cut lastVisible opens at, if any. It reads every entry before
    // the cut, and nothing else: it may run on any thread while the
    // entries stay as they are.
    static std::optional<std::size_t> soundCut(const SharedTranscriptEntries &entries, std::size_t count);
    // The first cut soundCut tries, found from the end without reading the
    // entries before it; the one soundCut gives unless something refers
    // across it.
    static std::optional<std::size_t> nearestCut(const SharedTranscriptEntries &entries, std::size_t count);

    // The entries before the cut of the last lastVisible call, from `from`
    // to `to`, which showed `visible` entries grouped alone, taken in a part
    // at a time from the first on: once the last part is in, the cache
    // holds that cut as if the whole list had been grouped.
    void openedPart(const SharedTranscriptEntries &entries, std::size_t from, std::size_t to, std::size_t visible);
    // Whether no tool call links an entry before each of the first `cut`
    // with one from it on. A part of the entries before `cut` that group
    // alone may end before an entry that stands alone and is unlinked so,
    // and groups alone too.
    static std::vector<bool> unlinked(const SharedTranscriptEntries &entries, std::size_t cut);

    void reset();

    // Drawn on its own whatever surrounds it: it ends any run of activity
    // before it, and it is no step or result of another entry.
    static bool standsAlone(const TranscriptEntry &entry);

private:
    struct Prefix {
        std::size_t cut = 0;
        std::size_t visible = 0;
        std::unordered_set<std::string> tools;
        std::unordered_set<std::string> questions;
        // Steps' parents and results' tool calls not found before the cut.
        std::unordered_set<std::string> waiting;
        TranscriptGrouping::OpenState expanded;
        bool revealAll = false;
    };

    // Whether an entry from `cut` on and one before it belong together.
    static bool reachedAcross(const SharedTranscriptEntries &entries, std::size_t cut);
    // Moves `cut` back past entries until `alone` of those from it on stand
    // alone, `count` at most; false when the list runs out first.
    static bool cutBack(const SharedTranscriptEntries &entries, std::size_t count, std::size_t &cut, std::size_t &alone);
    // Adds what `entry` brings to the sets of `prefix` into `added`.
    void take(Prefix &added, const Prefix &prefix, const TranscriptEntry &entry) const;
    // Whether an entry from `from` on refers back before the cut of
    // `prefix`, or of `prefix` with what `added` adds to it.
    bool reachesBack(const Prefix &prefix, const Prefix &added, const SharedTranscriptEntries &entries,
                     std::size_t from) const;
    // Moves the cut to the last entry drawn on its own, when that keeps
    // the split sound; `shown` are the visible entries from the cut on.
    void advance(const SharedTranscriptEntries &entries, const SharedTranscriptEntries &shown);

    std::optional<Prefix> m_prefix;
    // What openedPart has taken in, and the cut it ends at.
    std::optional<Prefix> m_opening;
    std::size_t m_openingCut = 0;
};

} // namespace quorl
