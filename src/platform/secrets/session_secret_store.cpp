#include "platform/secrets/session_secret_store.h"

#include "platform/secrets/libsecret_store.h"
#include "platform/secrets/owner_file_secret_store.h"

namespace quorl {

std::unique_ptr<SecretStore> sessionSecretStore(const std::filesystem::path &fallbackFile)
{
    if (LibsecretStore::available())
        return std::make_unique<LibsecretStore>();
    return std::make_unique<OwnerFileSecretStore>(fallbackFile);
}

} // namespace quorl
