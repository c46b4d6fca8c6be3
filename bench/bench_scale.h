#pragma once

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

namespace quorl::bench {

// The factor every benchmark that builds a record or a tree multiplies its
// sizes by: QUORL_BENCH_SCALE, a whole number, 1 when unset, so the same
// binaries measure today's project and one many times larger. A value that
// is no whole number above zero is refused at once rather than measuring a
// size nobody asked for.
inline int benchScale()
{
    static const int scale = [] {
        const char *text = std::getenv("QUORL_BENCH_SCALE");
        if (!text || !*text)
            return 1;
        std::size_t used = 0;
        int value = 0;
        try {
            value = std::stoi(text, &used);
        } catch (const std::exception &) {
        }
        if (used != std::string(text).size() || value < 1) {
            std::fprintf(stderr, "QUORL_BENCH_SCALE must be a whole number above zero, not \"%s\".\n", text);
            std::exit(2);
        }
        return value;
    }();
    return scale;
}

// `size` at the benchmark's scale.
template<typename Number>
Number scaled(Number size)
{
    return size * Number(benchScale());
}

} // namespace quorl::bench
