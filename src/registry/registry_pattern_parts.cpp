#include "registry/registry_pattern_parts.h"

#include "core/blank_trimming.h"
#include "core/quorl_error.h"
#include "core/sha256_digest.h"
#include "core/text_lines.h"
#include "core/utf8_text.h"

#include <vector>

namespace quorl {

namespace {

constexpr std::size_t largestPatternFileBytes = 2'097'152;

bool isFrontmatterFence(std::string_view line)
{
    return trimmedOfWhiteSpace(std::string(line)) == "---";
}

} // namespace

std::string registryPatternBody(std::string_view bytes)
{
    if (bytes.size() > largestPatternFileBytes || !isValidUTF8(bytes))
        throw QuorlError("Expected a UTF-8 Markdown file smaller than 2 MB.");
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    const std::vector<std::string_view> lines = linesAtLineFeeds(bytes);
    std::size_t bodyStart = 0;
    if (isFrontmatterFence(lines.front())) {
        std::size_t closing = 1;
        while (closing < lines.size() && !isFrontmatterFence(lines[closing]))
            ++closing;
        if (closing == lines.size())
            throw QuorlError("YAML frontmatter is missing its closing --- line.");
        bodyStart = closing + 1;
    }
    std::string body;
    for (std::size_t index = bodyStart; index < lines.size(); ++index) {
        if (index > bodyStart)
            body += '\n';
        body += lines[index];
    }
    return std::string(trimmedForDigest(body));
}

} // namespace quorl
