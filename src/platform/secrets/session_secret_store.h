#pragma once

#include <filesystem>
#include <memory>

namespace quorl {

class SecretStore;

// The desktop's Secret Service when one answers on the session bus, else
// the owner-only file `fallbackFile`, which announces itself in its notice;
// which of the two is asked at the first call, never when it is made.
std::unique_ptr<SecretStore> sessionSecretStore(const std::filesystem::path &fallbackFile);

} // namespace quorl
