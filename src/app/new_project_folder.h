#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

// A folder the person chose for a new project, with what already stands in
// it, so a folder that is not empty is confirmed before anything goes in.
struct NewProjectFolder {
    struct Warning {
        std::string title;
        std::string detail;

        bool operator==(const Warning &) const = default;
    };

    std::filesystem::path url;
    // The folder's direct entries, hidden ones included, sorted, without
    // the file manager's ".DS_Store".
    std::vector<std::string> contents;

    bool operator==(const NewProjectFolder &) const = default;

    // Reads the folder; throws std::filesystem::filesystem_error when it
    // cannot be listed.
    static NewProjectFolder read(const std::filesystem::path &folder);
    std::optional<Warning> warning() const;
    bool isRepository() const;
};

// What the folder dialog for a new project asks.
struct NewProjectFolderRequest {
    std::string title;
    std::string message;
    // Where the dialog opens; none leaves it to the desktop.
    std::optional<std::filesystem::path> startingFolder;
};

} // namespace quorl
