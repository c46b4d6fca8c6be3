#pragma once

#include <memory>
#include <optional>
#include <string>

namespace quorl {

// What one rendered code block carries for its actions (copy, run): the code
// and its info string. Immutable, and made only from both fields, so a block
// can never carry a half-filled value. Every character of the block carries
// it and the view reads it run by run, so a copy shares the code rather
// than copying it, and a value is equal to its copies without comparing
// the code again.
class TranscriptCode {
public:
    TranscriptCode(std::string source, std::optional<std::string> language);

    // The block's code without its one closing line feed.
    const std::string &source() const { return *m_source; }
    const std::optional<std::string> &language() const { return m_language; }

    bool operator==(const TranscriptCode &other) const;

private:
    std::shared_ptr<const std::string> m_source;
    std::optional<std::string> m_language;
};

} // namespace quorl
