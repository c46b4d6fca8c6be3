#include "core/conversations/provider.h"

#include "core/json/decoding_error.h"

namespace quorl {

std::string_view rawValue(Provider provider)
{
    switch (provider) {
    case Provider::codex:
        return "codex";
    case Provider::claude:
        return "claude";
    }
    return {};
}

std::optional<Provider> providerFromRawValue(std::string_view text)
{
    for (Provider provider : allProviders()) {
        if (rawValue(provider) == text)
            return provider;
    }
    return std::nullopt;
}

std::string_view title(Provider provider)
{
    switch (provider) {
    case Provider::codex:
        return "Codex";
    case Provider::claude:
        return "Claude";
    }
    return {};
}

const std::array<Provider, 2> &allProviders()
{
    static constexpr std::array<Provider, 2> cases{Provider::codex, Provider::claude};
    return cases;
}

JSONValue encodeProvider(Provider provider)
{
    return JSONValue(rawValue(provider));
}

Provider decodeProvider(const JSONValue &value, const std::string &codingPath)
{
    const std::string text = decodeString(value, codingPath);
    if (auto provider = providerFromRawValue(text))
        return *provider;
    throw DecodingError(DecodingError::Kind::dataCorrupted, codingPath,
                        "Cannot initialize Provider from invalid String value " + text + ".");
}

} // namespace quorl
