#pragma once

#include "project/project_colour.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

// A project folder the person opened, most recent first in the list.
struct RecentProject {
    std::string path;

    // "#rrggbb" in lower case for a hex colour of 3 or 6 digits, else none.
    static std::optional<std::string> color(std::string_view text) { return projectColour(text); }

    bool operator==(const RecentProject &) const = default;
};

// The recent-projects list, "recent-projects.json" in the state directory.
class RecentProjectStore {
public:
    static constexpr const char *fileName = "recent-projects.json";
    static constexpr std::size_t limit = 20;

    explicit RecentProjectStore(std::filesystem::path directory) : m_file(std::move(directory) / fileName) {}

    const std::filesystem::path &file() const { return m_file; }
    bool exists() const;
    // An absent file gives an empty list; a broken one throws.
    std::vector<RecentProject> read() const;
    void write(const std::vector<RecentProject> &projects) const;

    // The project list of the earlier application's configuration file;
    // throws when it cannot be read.
    static std::vector<RecentProject> importEarlier(const std::filesystem::path &configFile);
    // `path` first, once, the list cut to its limit.
    static std::vector<RecentProject> remembering(std::vector<RecentProject> projects, const std::string &path);

private:
    std::filesystem::path m_file;
};

} // namespace quorl
