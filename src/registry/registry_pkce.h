#pragma once

#include <string>
#include <string_view>

namespace quorl {

struct RegistryConfiguration;

// The proof of one sign-in attempt: the code verifier shown to the token
// endpoint only at the exchange, and the state that ties the browser's
// callback to this attempt.
struct RegistryPKCE {
    std::string verifier;
    std::string state;

    // A fresh proof: two independent random values.
    static RegistryPKCE make();
    // 32 bytes of the system's secure random source as unpadded base64url
    // (43 characters); throws QuorlError when the source fails.
    static std::string random();
    // The S256 challenge of a verifier.
    static std::string challenge(std::string_view verifier);

    // The sign-in server's authorization address for this attempt; the
    // configuration is checked first. `signInBase` is "https://" + domain
    // in production.
    std::string authorize(const RegistryConfiguration &configuration) const;
    std::string authorize(const RegistryConfiguration &configuration, const std::string &signInBase) const;
    // The authorization code of a callback request's target (the second
    // word of its request line); throws QuorlError otherwise.
    std::string code(std::string_view target) const;
};

} // namespace quorl
