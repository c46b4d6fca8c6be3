#pragma once

#include "core/json/json_value.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace quorl {

// The agent back-end a conversation runs on.
enum class Provider { codex, claude };

std::string_view rawValue(Provider provider);
// Exact, case-sensitive match of a raw value; no value for any other text.
std::optional<Provider> providerFromRawValue(std::string_view text);
std::string_view title(Provider provider);
const std::array<Provider, 2> &allProviders();

JSONValue encodeProvider(Provider provider);
// Throws DecodingError for a non-string or a text that is no raw value.
Provider decodeProvider(const JSONValue &value, const std::string &codingPath = {});

} // namespace quorl
