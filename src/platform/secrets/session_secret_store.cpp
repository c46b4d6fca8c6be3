#include "platform/secrets/session_secret_store.h"

#include "platform/secrets/desktop_secret_store.h"
#include "platform/secrets/libsecret_store.h"

namespace quorl {

std::unique_ptr<SecretStore> sessionSecretStore(const std::filesystem::path &fallbackFile)
{
    return std::make_unique<DesktopSecretStore>(fallbackFile, [] { return LibsecretStore::available(); });
}

} // namespace quorl
