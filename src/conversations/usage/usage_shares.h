#pragma once

#include <optional>

namespace quorl {

struct CodexUsage;
struct ContextSnapshot;
struct TokenUsage;
enum class Provider;

// The two shares the usage views show, each from the source that belongs to
// the conversation's back-end alone: a Claude conversation never reads Codex
// usage, and a Codex one never the context summary or transcript totals.

// How full the context window is, 0 to 1.
std::optional<double> contextFraction(Provider provider, const std::optional<ContextSnapshot> &snapshot,
                                      const std::optional<CodexUsage> &codexUsage);
// The share of prompt tokens read from the cache.
std::optional<double> cacheHitRate(Provider provider, const std::optional<TokenUsage> &tokenTotals,
                                   const std::optional<CodexUsage> &codexUsage);

} // namespace quorl
