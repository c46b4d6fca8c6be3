#pragma once

#include "platform/secret_store.h"

namespace quorl {

// The desktop's Secret Service through libsecret: one item per service in
// the default collection, with the attributes "service" and "account".
class LibsecretStore : public SecretStore {
public:
    // Whether a Secret Service answers on the session bus.
    static bool available();

    SecretStoreStatus lookup(const std::string &service, const std::string &account) override;
    SecretStoreStatus update(const std::string &service, const std::string &account,
                             const std::string &secret) override;
    SecretStoreStatus add(const std::string &service, const std::string &account,
                          const std::string &secret) override;
    SecretStoreStatus erase(const std::string &service, const std::string &account) override;
};

} // namespace quorl
