#include "conversations/usage/usage_shares.h"

#include "conversations/usage/codex_usage.h"
#include "conversations/usage/context_snapshot.h"
#include "conversations/usage/token_usage.h"
#include "core/conversations/provider.h"

#include <algorithm>

namespace quorl {

std::optional<double> contextFraction(Provider provider, const std::optional<ContextSnapshot> &snapshot,
                                      const std::optional<CodexUsage> &codexUsage)
{
    if (provider == Provider::claude) {
        if (!snapshot)
            return std::nullopt;
        double fraction = static_cast<double>(snapshot->total) / static_cast<double>(snapshot->capacity);
        // A saved snapshot may hold a capacity of 0, whose quotient can be
        // no number at all.
        if (!(fraction >= 0))
            fraction = 0;
        return std::min(fraction, 1.0);
    }
    if (!codexUsage || !codexUsage->capacity)
        return std::nullopt;
    return std::min(static_cast<double>(codexUsage->last.total) / static_cast<double>(*codexUsage->capacity), 1.0);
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
