#include "conversations/usage/usage_shares.h"

#include "conversations/usage/codex_usage.h"
#include "conversations/usage/context_snapshot.h"
#include "conversations/usage/token_usage.h"
#include "core/conversations/provider.h"

#include <algorithm>

namespace quorl {

namespace {

// The used share of a window, 0 to 1. Saved state may hold a window of 0 or
// counts below 0, whose quotient can be no number at all or below nothing.
double usedShare(std::int64_t used, std::int64_t window)
{
    const double fraction = static_cast<double>(used) / static_cast<double>(window);
    if (!(fraction >= 0))
        return 0;
    return std::min(fraction, 1.0);
}

} // namespace

std::optional<double> contextFraction(Provider provider, const std::optional<ContextSnapshot> &snapshot,
                                      const std::optional<CodexUsage> &codexUsage)
{
    if (provider == Provider::claude) {
        if (!snapshot)
            return std::nullopt;
        return usedShare(snapshot->total, snapshot->capacity);
    }
    if (!codexUsage || !codexUsage->capacity)
        return std::nullopt;
    return usedShare(codexUsage->last.total, *codexUsage->capacity);
}

std::optional<double> cacheHitRate(Provider provider, const std::optional<TokenUsage> &tokenTotals,
                                   const std::optional<CodexUsage> &codexUsage)
{
    if (provider == Provider::claude) {
        if (!tokenTotals || !tokenTotals->input || !tokenTotals->cacheRead || !tokenTotals->cacheCreation)
            return std::nullopt;
        const double read = static_cast<double>(*tokenTotals->cacheRead);
        const double sum = read + static_cast<double>(*tokenTotals->input) + static_cast<double>(*tokenTotals->cacheCreation);
        if (!(sum > 0))
            return std::nullopt;
        return read / sum;
    }
    if (!codexUsage)
        return std::nullopt;
    const CodexUsage::Counts &counts = codexUsage->total;
    if (counts.input <= 0 || !counts.cacheRead || counts.input < *counts.cacheRead)
        return std::nullopt;
    return static_cast<double>(*counts.cacheRead) / static_cast<double>(counts.input);
}

} // namespace quorl
