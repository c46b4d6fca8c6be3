#include "conversations/transcript/transcript_code.h"

#include <utility>

namespace quorl {

TranscriptCode::TranscriptCode(std::string source, std::optional<std::string> language)
    : m_source(std::move(source)), m_language(std::move(language))
{
    if (!m_source.empty() && m_source.back() == '\n')
        m_source.pop_back();
}

} // namespace quorl
