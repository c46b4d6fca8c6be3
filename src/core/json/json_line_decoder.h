#pragma once

#include "core/json/json_value.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quorl {

// Splits a byte stream into lines ended by a line feed, in time linear in
// the bytes received: each byte is searched for a line feed once, and only
// the unfinished tail is kept between calls.
class LineFramer {
public:
    // No line and no unterminated tail may be longer than this.
    static constexpr std::size_t maxLineLength = 128u * 1024u * 1024u;
    // The room the buffer keeps between lines; what a longer line took is
    // given back once it was handed out.
    static constexpr std::size_t keptRoom = 1024u * 1024u;

    // Appends `chunk` and returns the lines it completes, in order, without
    // their line feeds; empty lines are skipped. The views stay valid until
    // the next call. Throws QuorlError when a line or the tail is too long.
    const std::vector<std::string_view> &append(std::string_view chunk);

    std::size_t bufferedBytes() const { return m_buffer.size() - m_consumed; }
    // Bytes searched for a line feed over all calls; linear time means this
    // never exceeds the bytes received.
    std::size_t searchedBytes() const { return m_searched; }
    // The room the buffer holds, used or not.
    std::size_t heldBytes() const { return m_buffer.capacity(); }

private:
    std::string m_buffer;
    std::size_t m_searched = 0;
    // Bytes at the front of m_buffer that earlier calls already handed out.
    std::size_t m_consumed = 0;
    // Bytes of the unfinished line already searched for a line feed.
    std::size_t m_scanned = 0;
    std::vector<std::string_view> m_lines;
};

// Turns an agent's output stream into one JSON value per line.
class JSONLineDecoder {
public:
    // No line may hold more values than this. Each value takes some fifty
    // bytes or more in memory, many times the two bytes of text it may
    // take, so a line within the length limit could otherwise fill the
    // machine; a real message, mostly text, holds far fewer.
    static constexpr std::size_t maxValueCount = 4'194'304;

    explicit JSONLineDecoder(std::size_t valueLimit = maxValueCount) : m_valueLimit(valueLimit) {}

    // The values of the lines that `chunk` completes, in line order. A line
    // that is not one JSON value, or holds more than the value limit, fails
    // the whole call with the reader's error, and a line over the length
    // limit with "Provider message exceeds 128 MB."; a failed call returns
    // none of the chunk's values.
    std::vector<JSONValue> append(std::string_view chunk);

    std::size_t bufferedBytes() const { return m_framer.bufferedBytes(); }

private:
    LineFramer m_framer;
    std::size_t m_valueLimit;
};

} // namespace quorl
