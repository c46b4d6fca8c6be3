#pragma once

#include <optional>
#include <string>

namespace quorl {

// What one rendered code block carries for its actions (copy, run): the code
// and its info string. Immutable, and made only from both fields, so a block
// can never carry a half-filled value.
class TranscriptCode {
public:
    TranscriptCode(std::string source, std::optional<std::string> language);

    // The block's code without its one closing line feed.
    const std::string &source() const { return m_source; }
    const std::optional<std::string> &language() const { return m_language; }

    bool operator==(const TranscriptCode &) const = default;

private:
    std::string m_source;
    std::optional<std::string> m_language;
};

} // namespace quorl
