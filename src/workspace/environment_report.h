#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

// What belongs to one environment alone, as its setup command reported it:
// the ports it uses, its running stack and its simulator.
struct EnvironmentReport {
    std::optional<std::string> ports;
    std::optional<std::string> stack;
    std::optional<std::string> simulator;

    bool operator==(const EnvironmentReport &) const = default;

    // The default block (a member cannot share the field's name): base + index × stride, alone when the stride is 1,
    // else "first-last"; none without a base or a stride of at least 1, or
    // for a negative index.
    static std::optional<std::string> portBlock(std::int64_t index, std::optional<std::int64_t> base,
                                            std::optional<std::int64_t> stride);
    // The last usable QUORL_PORTS, QUORL_STACK and QUORL_SIMULATOR lines of
    // a setup command's output.
    static EnvironmentReport parse(const std::string &output);
    // The port numbers a ports text names ("3000", "3000-3009", lists and
    // en dash ranges of at most 1,000 ports), ascending and once each.
    static std::vector<std::int64_t> portNumbers(const std::string &ports);
};

} // namespace quorl
