#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quorl {

class JSONValue;

// Where the pattern registry's web API and its sign-in server are, and
// which client the application signs in as. Read from the resource
// "RegistryConfiguration.json" and checked again before every use.
struct RegistryConfiguration {
    std::string domain;
    std::string clientID;
    std::string audience;
    std::string apiURL;
    std::string redirectURI;
    std::optional<std::string> testAPIURL;

    // Reads and checks the resource in the resources folder; throws
    // QuorlError when the build ships none.
    static RegistryConfiguration bundled(const std::filesystem::path &resourcesFolder);
    // Throws QuorlError "Invalid Quorl registry configuration." when any
    // rule is broken.
    void validate() const;

    static RegistryConfiguration decode(const JSONValue &value);
    JSONValue encode() const;

    friend bool operator==(const RegistryConfiguration &, const RegistryConfiguration &) = default;
};

inline constexpr const char *registryNotConfiguredMessage =
    "Quorl sign-in is not configured in this build. Repackage with the registry configuration file.";

} // namespace quorl
