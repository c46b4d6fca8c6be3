#pragma once

#include <QString>

#include <optional>
#include <string>

class QNetworkRequest;

namespace quorl {

struct RegistryConfiguration;

// A request for `operationPath` after the base path of the configuration's
// API address (slashes trimmed from both ends of the base, inner runs
// kept). Throws the configuration's validation error, and QuorlError
// "Invalid registry URL." when no address comes of it.
QNetworkRequest registryRequest(const RegistryConfiguration &configuration, const QString &operationPath,
                                const QString &query = {});
// "Authorization: Bearer <token>", only with a token.
void authorizeRegistryRequest(QNetworkRequest &request, const std::optional<std::string> &token);

} // namespace quorl
