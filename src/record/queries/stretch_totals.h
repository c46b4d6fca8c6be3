#pragma once

#include "core/time/date.h"
#include "record/types/stretch.h"
#include "record/types/token_count.h"
#include "record/vocabulary/vocabulary_history.h"

#include <map>
#include <optional>
#include <vector>

namespace quorl {

// The seconds spent in each kind of stretch and the tokens used, summed
// over a list of stretches. A kind has an entry only once its stretches
// added time.
struct StretchTotals {
    std::map<StretchKind, double> seconds;
    TokenCount tokens;

    StretchTotals(std::map<StretchKind, double> seconds, TokenCount tokens);
    // Time counts only inside the window from `from` (when given) to `to`;
    // every live stretch adds its whole token counts, inside the window or
    // not, so callers that want a window's tokens hand in only the
    // stretches that overlap it.
    StretchTotals(const std::vector<Stretch> &stretches, std::optional<Date> from, Date to);

    // Adds one stretch as the list constructor adds each of its own.
    void add(const Stretch &stretch, std::optional<Date> from, Date to);
    // The same from a live stretch's kind, its seconds inside the window
    // and its tokens.
    void add(StretchKind kind, double duration, const TokenCount &stretchTokens);

    double operator[](StretchKind kind) const;
    double total() const;

    StretchTotals operator+(const StretchTotals &other) const;
    StretchTotals &operator+=(const StretchTotals &other);
    bool operator==(const StretchTotals &) const = default;
};

} // namespace quorl
