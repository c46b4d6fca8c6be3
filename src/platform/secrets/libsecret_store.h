#pragma once

#include "platform/secrets/secret_store.h"

#include <string>

namespace quorl {

// The desktop's Secret Service through libsecret: one item per service in
// the default collection, with the attributes "service" and "account".
class LibsecretStore : public SecretStore {
public:
    // New items go to the collection of the alias: the person's default
    // (login) keyring, or "session" for one that ends with the session.
    explicit LibsecretStore(std::string collection = "default");

    // Whether a Secret Service answers on the session bus.
    static bool available();

    SecretStoreStatus lookup(const std::string &service, const std::string &account) override;
    SecretStoreStatus update(const std::string &service, const std::string &account,
                             const std::string &secret) override;
    SecretStoreStatus add(const std::string &service, const std::string &account,
                          const std::string &secret) override;
    SecretStoreStatus erase(const std::string &service, const std::string &account) override;

private:
    std::string m_collection;
};

} // namespace quorl
