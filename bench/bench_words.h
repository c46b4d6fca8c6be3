#pragma once

#include <random>
#include <string>

namespace quorl::bench {

// `count` words of a small vocabulary, the same for every run of one seed.
inline std::string words(std::mt19937 &random, std::size_t count)
{
    static const char *const vocabulary[] = {"the", "store", "reads", "one", "row", "at", "a", "time", "while",
                                             "agent", "waits", "for", "review", "of", "changes"};
    std::string text;
    for (std::size_t index = 0; index < count; ++index)
        text += std::string(index ? " " : "") + vocabulary[random() % std::size(vocabulary)];
    return text;
}

} // namespace quorl::bench
