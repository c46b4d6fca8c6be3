#pragma once

#include <string>
#include <string_view>

namespace quorl {

// The markdown body of a pattern file's bytes, split off its frontmatter the
// way the governance reader splits it: at most 2,097,152 bytes of UTF-8, a
// leading byte-order mark dropped, a frontmatter block between two "---"
// lines, the body trimmed as the body hash trims. Throws QuorlError with
// the reader's sentences. The frontmatter's YAML is not read here.
std::string registryPatternBody(std::string_view bytes);

} // namespace quorl
