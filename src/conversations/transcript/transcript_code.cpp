#include "conversations/transcript/transcript_code.h"

#include <utility>

namespace quorl {

TranscriptCode::TranscriptCode(std::string source, std::optional<std::string> language)
    : m_language(std::move(language))
{
    if (!source.empty() && source.back() == '\n')
        source.pop_back();
    m_source = std::make_shared<const std::string>(std::move(source));
}

bool TranscriptCode::operator==(const TranscriptCode &other) const
{
    return (m_source == other.m_source || *m_source == *other.m_source) && m_language == other.m_language;
}

} // namespace quorl
