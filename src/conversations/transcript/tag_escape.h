#pragma once

#include <span>
#include <string>
#include <string_view>

namespace quorl {

// The one escape for text placed inside the application's own tags (the
// opening's sections, the agent message envelope). Every character stays as
// written but a "<" that would open or close one of `tags`, which becomes
// "&lt;"; an "&" that already spells such an escape ("&lt;plan",
// "&amp;lt;plan", …) gains one "amp;", so `tagUnescaped` gives back exactly
// the text that was escaped. Tags match as written, in lower case, and only
// as whole names: "Vec<Plan>" and "<planning>" stay as they are.
std::string tagEscaped(std::string_view text, std::span<const std::string_view> tags);
std::string tagUnescaped(std::string_view text, std::span<const std::string_view> tags);

// The envelope's own tag, "quorl-agent-message", escaped and unescaped the
// same way in the envelope's title and body: the sender escapes, the
// transcript's parser unescapes, so neither side can drift from the other.
std::string envelopeEscaped(std::string_view text);
std::string envelopeUnescaped(std::string_view text);

} // namespace quorl
