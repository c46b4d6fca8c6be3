#include "registry/registry_tokens.h"

#include "core/json/decoding_error.h"
#include "core/json/json_value.h"
#include "core/quorl_error.h"
#include "registry/registry_configuration.h"
#include "registry/registry_pattern.h"

#include <QString>

#include <algorithm>
#include <cmath>

namespace quorl {

namespace {

// Seconds between the Unix epoch and 2001-01-01 00:00:00 UTC, the epoch
// of the stored expiry.
constexpr double storedTokenEpochOffset = 978'307'200.0;

double decodeTokenNumber(const JSONValue &value, const char *key)
{
    if (value.isNull())
        throw DecodingError(DecodingError::Kind::valueNotFound, key, "Expected a number value but found nothing.");
    const auto number = value.number();
    if (!number)
        throw DecodingError(DecodingError::Kind::typeMismatch, key,
                            "Expected a number value but found another kind of value.");
    return *number;
}

// The instant `seconds` after `from`, held to the clock's range: a server
// may promise any finite lifetime and a stored expiry may hold any number,
// and an instant past the range would wrap round into the past. A second
// of headroom keeps the rounding of the sum inside the range too.
Date tokenInstantAfter(Date from, double seconds)
{
    using Seconds = std::chrono::duration<double>;
    const double at = Seconds(from.time_since_epoch()).count() + seconds;
    if (at >= Seconds(Date::max().time_since_epoch()).count() - 1.0)
        return Date::max();
    if (at <= Seconds(Date::min().time_since_epoch()).count() + 1.0)
        return Date::min();
    return from + std::chrono::duration_cast<Date::duration>(Seconds(seconds));
}

// The access token is sent as the rest of an "Authorization" header line,
// which carries it byte for byte: a line break would end that line and let
// the sign-in server write headers of its own into every registry request.
// A bearer token is printable ASCII without spaces.
bool fitsTokenHeaderLine(const std::string &token)
{
    return std::all_of(token.begin(), token.end(), [](char character) { return character > ' ' && character < 0x7F; });
}

std::optional<std::string> decodeOptionalTokenText(const JSONValue &value, const char *key)
{
    if (value.isNull())
        return std::nullopt;
    return decodeString(value, key);
}

} // namespace

std::string RegistryTokens::storedJSON() const
{
    const double unixSeconds =
        std::chrono::duration<double>(expiresAt.time_since_epoch()).count();
    JSONValue object = JSONValue::makeObject(
        {{"accessToken", accessToken}, {"expiresAt", unixSeconds - storedTokenEpochOffset}});
    if (refreshToken)
        object.set("refreshToken", *refreshToken);
    return object.encode();
}

RegistryTokens RegistryTokens::fromStoredJSON(std::string_view text)
{
    const JSONValue value = JSONValue::decode(text);
    if (!value.isObject())
        throw DecodingError(DecodingError::Kind::typeMismatch, "",
                            "Expected a stored sign-in object but found another kind of value.");
    RegistryTokens tokens;
    tokens.accessToken = decodeString(value["accessToken"], "accessToken");
    tokens.refreshToken = decodeOptionalTokenText(value["refreshToken"], "refreshToken");
    const double stored = decodeTokenNumber(value["expiresAt"], "expiresAt");
    tokens.expiresAt = tokenInstantAfter(Date(), stored + storedTokenEpochOffset);
    return tokens;
}

RegistryTokenResponse RegistryTokenResponse::decode(const JSONValue &value)
{
    if (!value.isObject())
        throw DecodingError(DecodingError::Kind::typeMismatch, "",
                            "Expected a token reply object but found another kind of value.");
    RegistryTokenResponse response;
    response.access_token = decodeString(value["access_token"], "access_token");
    response.refresh_token = decodeOptionalTokenText(value["refresh_token"], "refresh_token");
    response.expires_in = decodeTokenNumber(value["expires_in"], "expires_in");
    response.token_type = decodeString(value["token_type"], "token_type");
    return response;
}

RegistryTokens RegistryTokenResponse::tokens(const std::optional<std::string> &previousRefresh, Date now) const
{
    const bool bearer = QString::fromStdString(token_type).toLower() == QLatin1String("bearer");
    if (access_token.empty() || !fitsTokenHeaderLine(access_token) || !bearer || !(expires_in > 0)
        || !std::isfinite(expires_in))
        throw QuorlError("Quorl sign-in returned an invalid token response.");
    RegistryTokens tokens;
    tokens.accessToken = access_token;
    tokens.refreshToken = refresh_token ? refresh_token : previousRefresh;
    tokens.expiresAt = tokenInstantAfter(now, expires_in);
    return tokens;
}

std::string registryTokenService(const RegistryConfiguration &configuration)
{
    return std::string(registryServicePrefix) + "registry."
           + RegistryPattern::hash(configuration.domain + configuration.clientID + configuration.apiURL);
}

} // namespace quorl
