#pragma once

#include "app/add_on.h"
#include "project/agent_credential_source.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

class ApplicationCatalog;

// Which agent credential sources this computer offers one project: Keyhold
// and whether it authorises the project folder, the 1Password MCP program
// and application, the AWS CLI profiles and the env files. Detection only
// reads, never fails and caches nothing; it blocks on small file reads, so
// views run it off the main thread.
struct CredentialDetection {
    // Where detection looks; the application builds it from its services,
    // tests from a temporary home folder.
    struct Places {
        const ApplicationCatalog *catalog = nullptr;
        std::filesystem::path project;
        std::filesystem::path home;
        // The PATH environment variable, searched for the MCP program.
        std::optional<std::string> path;
        // Keyhold's folders file.
        std::filesystem::path keyholdFolders;
        // Where the 1Password application lies when no desktop entry names
        // it: the path its Linux package installs to.
        std::filesystem::path onePasswordExecutable = "/opt/1Password/1password";
    };

    // The desktop entry of the 1Password application.
    static constexpr const char *onePasswordApplicationID = "1password";

    AddOnState keyhold;
    std::optional<bool> keyholdAuthorised;
    std::optional<std::filesystem::path> onePasswordMCP;
    std::optional<std::filesystem::path> onePasswordApp;
    std::vector<std::string> awsProfiles;
    std::vector<std::string> envFiles;

    bool operator==(const CredentialDetection &) const = default;

    static CredentialDetection detect(const Places &places);
    static std::vector<std::string> awsProfilesIn(const std::filesystem::path &home);
    static std::vector<std::string> profiles(const std::string &text);
    // What was found and is not chosen, in the order the row offers it.
    std::vector<AgentCredentialSource> suggestions(const std::vector<AgentCredentialSource> &chosen) const;
};

} // namespace quorl
