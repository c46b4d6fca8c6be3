#pragma once

#include "platform/browsers/application_catalog.h"

#include <map>

namespace quorl {

// Applications on Linux: an executable configured for an application id
// first, else the desktop entry "<application id>.desktop" in the XDG
// application folders. Versions come from an entry's "X-AppVersion", URL
// schemes from its "x-scheme-handler/" media types.
class DesktopEntryCatalog final : public ApplicationCatalog {
public:
    DesktopEntryCatalog(std::map<std::string, std::filesystem::path> configured,
                        std::vector<std::filesystem::path> applicationFolders);

    // The application folders of $XDG_DATA_HOME and $XDG_DATA_DIRS, in
    // their order of precedence.
    static std::vector<std::filesystem::path> standardFolders(const std::map<std::string, std::string> &environment,
                                                              const std::filesystem::path &home);

    std::optional<std::filesystem::path> locate(const std::string &applicationID,
                                                const std::optional<std::filesystem::path> &folder) const override;
    std::optional<InstalledApplication> describe(const std::filesystem::path &location) const override;
    // Opening cannot keep an application in the background on Linux; the
    // desktop decides where its window appears.
    void open(const InstalledApplication &application) const override;
    void openLink(const InstalledApplication &application, const std::string &link) const override;

private:
    std::map<std::string, std::filesystem::path> m_configured;
    std::vector<std::filesystem::path> m_folders;
};

} // namespace quorl
