#pragma once

#include "platform/secrets/secret_store.h"

#include <filesystem>

namespace quorl {

// The fallback when no Secret Service runs: the secrets in one JSON file
// that only its owner may read (mode 0600), replaced atomically.
class OwnerFileSecretStore : public SecretStore {
public:
    explicit OwnerFileSecretStore(std::filesystem::path file);

    SecretStoreStatus lookup(const std::string &service, const std::string &account) override;
    SecretStoreStatus update(const std::string &service, const std::string &account,
                             const std::string &secret) override;
    SecretStoreStatus add(const std::string &service, const std::string &account,
                          const std::string &secret) override;
    SecretStoreStatus erase(const std::string &service, const std::string &account) override;
    std::string notice() const override;

private:
    std::filesystem::path m_file;
};

inline constexpr const char *ownerFileSecretNotice =
    "No secret service is running, so your Quorl sign-in is kept in a file only you can read.";

} // namespace quorl
