#pragma once

#include "platform/secrets/secret_store.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>

namespace quorl {

// The desktop's Secret Service, else the owner-only file, chosen at the
// first call rather than when made: asking whether a Secret Service answers
// waits on the session bus for as long as a silent or locked keyring
// takes, so the choice is made where the calls run, off the window's
// thread. Calls come from one thread at a time; the notice may be read from
// another meanwhile.
class DesktopSecretStore final : public SecretStore {
public:
    // `serviceAnswers` asks whether a Secret Service answers on the bus.
    DesktopSecretStore(std::filesystem::path fallbackFile, std::function<bool()> serviceAnswers);
    ~DesktopSecretStore() override;

    SecretStoreStatus lookup(const std::string &service, const std::string &account) override;
    SecretStoreStatus update(const std::string &service, const std::string &account,
                             const std::string &secret) override;
    SecretStoreStatus add(const std::string &service, const std::string &account,
                          const std::string &secret) override;
    SecretStoreStatus erase(const std::string &service, const std::string &account) override;
    // Empty until the first call has chosen.
    std::string notice() const override;

private:
    SecretStore &chosen();

    std::filesystem::path m_fallbackFile;
    std::function<bool()> m_serviceAnswers;
    mutable std::mutex m_mutex;
    std::unique_ptr<SecretStore> m_chosen;
};

} // namespace quorl
