#pragma once

#include "core/time/date.h"

#include <optional>
#include <string>

namespace quorl {

class JSONValue;
struct RegistryConfiguration;

// What a sign-in holds: the bearer token, the token that buys a new one,
// and when the bearer token stops being valid.
struct RegistryTokens {
    std::string accessToken;
    std::optional<std::string> refreshToken;
    Date expiresAt;

    // The stored form: compact JSON, "expiresAt" in seconds since
    // 2001-01-01 00:00:00 UTC, "refreshToken" only when present.
    std::string storedJSON() const;
    // Throws the JSON reader's or decoder's failure unchanged.
    static RegistryTokens fromStoredJSON(std::string_view text);

    friend bool operator==(const RegistryTokens &, const RegistryTokens &) = default;
};

// The token endpoint's reply.
struct RegistryTokenResponse {
    std::string access_token;
    std::optional<std::string> refresh_token;
    double expires_in = 0;
    std::string token_type;

    // Throws DecodingError for a missing key or a wrong type.
    static RegistryTokenResponse decode(const JSONValue &value);
    // Checks the reply and turns it into tokens expiring `expires_in` after
    // `now`; a reply without a refresh token keeps `previousRefresh`.
    RegistryTokens tokens(const std::optional<std::string> &previousRefresh, Date now) const;
};

// The application's fixed prefix of every secret-store service name: the
// name of its desktop entry. It never changes, since a changed prefix
// would lose every stored sign-in.
inline constexpr const char *registryServicePrefix = "quorl.";

// The secret-store service that keeps the tokens of one configuration:
// one per sign-in domain, client and API address.
std::string registryTokenService(const RegistryConfiguration &configuration);

inline constexpr const char *registryTokenAccount = "tokens";

} // namespace quorl
