#pragma once

#include "core/json/json_value.h"
#include "core/time/date.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quorl {

// The token counts of Codex's latest usage report for a conversation's
// thread. Only Codex fills it; Claude's counts go to the token ledger.
struct CodexUsage {
    struct Counts {
        std::int64_t total = 0;
        std::int64_t input = 0;
        std::int64_t output = 0;
        std::optional<std::int64_t> cacheRead;
        std::optional<std::int64_t> cacheWrite;
        std::optional<std::int64_t> reasoning;

        bool operator==(const Counts &) const = default;

        // From one counts object of a report: none unless the total, input
        // and output counts are whole numbers of at least 0; the other three
        // are kept only when they are.
        static std::optional<Counts> fromReport(const JSONValue &counts);

        JSONValue encode() const;
        // Throws DecodingError naming the member below `path`.
        static Counts decode(const JSONValue &value, const std::string &path = {});
    };

    Counts total;
    // Measures how full the context window is.
    Counts last;
    std::optional<std::int64_t> capacity;
    Date captured;

    bool operator==(const CodexUsage &) const = default;

    // From the "tokenUsage" object of a "thread/tokenUsage/updated"
    // notification, captured at `now`; none without usable "total" and
    // "last" counts.
    static std::optional<CodexUsage> fromReport(const JSONValue &tokenUsage, Date now);

    // The saved form: the field names as keys, absent counts left out, the
    // capture time in the state files' date form.
    JSONValue encode() const;
    static CodexUsage decode(const JSONValue &value, const std::string &path = {});
};

// A usage report a conversation keeps: the report's turn becomes the latest
// Codex turn and the usage replaces the stored one.
struct CodexUsageReport {
    std::string turnID;
    CodexUsage usage;

    bool operator==(const CodexUsageReport &) const = default;

    // From the params of "thread/tokenUsage/updated", given the turn the
    // conversation runs and the latest turn it saw. Only a report about
    // the running turn, or after the turn ended about the latest one, is
    // kept; none leaves the stored usage as it was.
    static std::optional<CodexUsageReport> accepted(const JSONValue &params, const std::optional<std::string> &turnID,
                                                    const std::optional<std::string> &latestTurnID, Date now);
};

} // namespace quorl
