#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

// What is known of an installed companion application.
struct InstalledApplication {
    // The desktop entry, or the executable configured in its place.
    std::filesystem::path location;
    // The program the application runs.
    std::filesystem::path executable;
    std::optional<std::string> version;
    // The URL schemes it handles, in declaration order.
    std::vector<std::string> schemes;
};

// Finding and opening other applications by their application id.
class ApplicationCatalog {
public:
    virtual ~ApplicationCatalog() = default;
    // With a folder, only the entries in it count; without one, the
    // system's own knowledge decides.
    virtual std::optional<std::filesystem::path> locate(const std::string &applicationID,
                                                        const std::optional<std::filesystem::path> &folder) const = 0;
    // None when the location holds nothing this catalog can read.
    virtual std::optional<InstalledApplication> describe(const std::filesystem::path &location) const = 0;
    virtual void open(const InstalledApplication &application) const = 0;
    virtual void openLink(const InstalledApplication &application, const std::string &link) const = 0;
};

} // namespace quorl
