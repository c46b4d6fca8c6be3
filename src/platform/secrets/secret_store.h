#pragma once

#include <optional>
#include <string>

namespace quorl {

// The outcome of one call to the platform's secret store. `code` is the
// store's own number for a failure, shown in parentheses in its sentence.
struct SecretStoreStatus {
    enum class Outcome { done, notFound, failed };
    Outcome outcome = Outcome::done;
    int code = 0;
    // The secret, for a lookup that found one.
    std::string secret;
};

// Where the platform keeps secrets: one item per service and account.
// Calls block their caller for one round trip to the store.
class SecretStore {
public:
    virtual ~SecretStore() = default;

    virtual SecretStoreStatus lookup(const std::string &service, const std::string &account) = 0;
    // Replaces the secret of an existing item; notFound when there is none.
    virtual SecretStoreStatus update(const std::string &service, const std::string &account,
                                     const std::string &secret) = 0;
    virtual SecretStoreStatus add(const std::string &service, const std::string &account,
                                  const std::string &secret) = 0;
    virtual SecretStoreStatus erase(const std::string &service, const std::string &account) = 0;
    // A sentence the person sees beside their sign-in when the secrets are
    // kept somewhere weaker than the platform's store; empty otherwise.
    virtual std::string notice() const { return {}; }
};

} // namespace quorl
