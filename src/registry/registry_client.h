#pragma once

#include "registry/registry_configuration.h"
#include "registry/registry_http.h"
#include "registry/registry_pattern.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>
#include <vector>

namespace quorl {

// The signed-in registry identity.
struct RegistryUser {
    std::string userId;
    std::optional<std::string> name;
    std::optional<std::string> email;

    static RegistryUser decode(const JSONValue &value);
    friend bool operator==(const RegistryUser &, const RegistryUser &) = default;
};

struct RegistrySearchResult {
    std::vector<RegistryPattern> patterns;
    long long total = 0;
};

// The only code that speaks the registry's web API. Every answer that does
// not fit its question is refused before a caller sees it; the token
// always comes from the caller and nothing is retried.
class RegistryClient {
public:
    RegistryClient(RegistryConfiguration configuration, RegistryHTTP http);

    QCoro::Task<RegistryUser> me(std::string token) const;
    QCoro::Task<RegistryPattern> pattern(std::string id, std::optional<std::string> token) const;
    QCoro::Task<RegistryPattern> version(std::string id, long long version, std::optional<std::string> token) const;
    QCoro::Task<RegistrySearchResult> search(std::string query, std::optional<std::string> author,
                                             std::optional<std::string> token) const;
    QCoro::Task<RegistryPattern> publish(QByteArray content, std::optional<std::string> id,
                                         std::optional<long long> baseVersion, std::string token) const;
    QCoro::Task<void> remove(std::string id, std::string token) const;

    const RegistryConfiguration &configuration() const { return m_configuration; }

private:
    RegistryConfiguration m_configuration;
    RegistryHTTP m_http;
};

} // namespace quorl
