#pragma once

#include "core/json/json_value.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace quorl {

enum class CompactionMode { off, atLimit, atLimitAndWhenIdle };

// The application-wide compaction settings of "context-limits.json".
struct ContextLimits {
    CompactionMode compactionMode = CompactionMode::atLimitAndWhenIdle;
    std::int64_t compactTokenLimit = 500'000;
    std::map<std::string, std::int64_t> compactTokenLimitByModel;
    std::int64_t preserveRecentTurns = 10;
    std::int64_t idleFloorTokens = 150'000;

    bool operator==(const ContextLimits &) const = default;

    // The context size at which a conversation on `model` is compacted, or
    // none while compaction is off or the model's limit is below 1. A
    // family's own limit of 0 switches it off for that family alone.
    std::optional<std::int64_t> softLimit(const std::string &model) const;
    // The key of `compactTokenLimitByModel` for a model id: both context
    // variants of a model, and every version of a Claude family, share one.
    static std::string modelKey(const std::string &model);

    JSONValue encode() const;
    // A missing key takes its default; a wrongly typed one throws
    // DecodingError.
    static ContextLimits decode(const JSONValue &value);
    // The limits of the file in `directory`, none when there is no file;
    // throws when it cannot be read or one of its keys does not decode, since
    // then none of it is used.
    static std::optional<ContextLimits> read(const std::filesystem::path &directory);
    // Writes the file pretty-printed with sorted keys; throws with the reason.
    void write(const std::filesystem::path &directory) const;
};

inline constexpr const char *contextLimitsFileName = "context-limits.json";
// Where an unusable limits file is moved before new limits are written, so
// the person's own settings are never overwritten.
inline constexpr const char *unreadableContextLimitsFileName = "context-limits.json.unreadable";

} // namespace quorl
