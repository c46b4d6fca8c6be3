#pragma once

#include <optional>
#include <string>

namespace quorl {

class SecretStore;
struct RegistryTokens;

// The one secret-store item that keeps the tokens of one registry
// configuration: its service name, account "tokens".
class RegistryKeychain {
public:
    RegistryKeychain(SecretStore &store, std::string service);

    const std::string &service() const { return m_service; }

    // No tokens when the item does not exist; stored data that is not the
    // tokens' JSON form throws the reader's failure unchanged.
    std::optional<RegistryTokens> read() const;
    // Updates the item's secret, else adds the item.
    void save(const RegistryTokens &tokens) const;
    // Succeeds also when there is no item.
    void remove() const;

private:
    SecretStore *m_store;
    std::string m_service;
};

} // namespace quorl
