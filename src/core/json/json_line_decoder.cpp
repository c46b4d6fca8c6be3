#include "core/json/json_line_decoder.h"

#include "core/json/json_reader.h"
#include "core/quorl_error.h"

#include <cstring>

namespace quorl {
namespace {

[[noreturn]] void throwTooLong()
{
    throw QuorlError("Provider message exceeds 128 MB.");
}

} // namespace

const std::vector<std::string_view> &LineFramer::append(std::string_view chunk)
{
    m_lines.clear();
    // Drop what the previous call handed out; that is at most the lines of
    // one chunk, so the move below costs no more than the chunk itself.
    if (m_consumed > 0) {
        m_buffer.erase(0, m_consumed);
        m_consumed = 0;
        // An agent's connection lives as long as the agent: its buffer would
        // hold the room of the longest message it ever read.
        if (m_buffer.capacity() > keptRoom && m_buffer.size() + chunk.size() <= keptRoom)
            m_buffer.shrink_to_fit();
    }
    m_buffer.append(chunk);

    std::size_t lineStart = 0;
    std::size_t searchFrom = m_scanned;
    while (searchFrom < m_buffer.size()) {
        const void *found = std::memchr(m_buffer.data() + searchFrom, '\n', m_buffer.size() - searchFrom);
        if (!found) {
            m_searched += m_buffer.size() - searchFrom;
            break;
        }
        const std::size_t lineEnd = static_cast<const char *>(found) - m_buffer.data();
        m_searched += lineEnd + 1 - searchFrom;
        const std::size_t length = lineEnd - lineStart;
        if (length > maxLineLength)
            throwTooLong();
        if (length > 0)
            m_lines.emplace_back(m_buffer.data() + lineStart, length);
        lineStart = lineEnd + 1;
        searchFrom = lineStart;
    }
    m_consumed = lineStart;
    m_scanned = m_buffer.size() - lineStart;
    if (m_scanned > maxLineLength)
        throwTooLong();
    return m_lines;
}

std::vector<JSONValue> JSONLineDecoder::append(std::string_view chunk)
{
    const std::vector<std::string_view> &lines = m_framer.append(chunk);
    std::vector<JSONValue> values;
    values.reserve(lines.size());
    for (const std::string_view line : lines)
        values.push_back(readJSON(line, m_valueLimit));
    return values;
}

} // namespace quorl
