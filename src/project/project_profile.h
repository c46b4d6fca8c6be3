#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

class OrderedJSON;

// The project's identity as the person chooses it: its display name, its
// colour and the conventions every agent is told to follow. It lives in
// `.quorl/project.json` beside other keys it never touches; the older keys
// projectName, headerColor and activeConventions are read when the current
// ones are absent and are never written or removed.
struct ProjectProfile {
    std::optional<std::string> name;
    // "#rrggbb" in lower case once loaded.
    std::optional<std::string> colour;
    // None: the file names no list; empty: none chosen.
    std::optional<std::vector<std::string>> conventions;

    bool operator==(const ProjectProfile &) const = default;

    // Throws QuorlError for a settings file that holds the profile's keys in
    // the wrong form, and the platform's error when it cannot be read.
    // Conventions the catalogue does not know are dropped.
    static ProjectProfile load(const std::filesystem::path &project);
    // The same from the settings file's document, read once by a reader of
    // both the profile and the queue settings.
    static ProjectProfile fromDocument(const OrderedJSON &document);
    // Throws QuorlError when the profile may not be saved.
    void validate() const;
    // Writes only the fields that differ from `previous` (the profile as last
    // loaded or saved), so keys another window changed meanwhile stay.
    void save(const std::filesystem::path &project, const ProjectProfile &previous) const;
    // The same change made on the document of an edit of the file, for a
    // writer that saves more than the profile at once.
    void applyTo(OrderedJSON &document, const ProjectProfile &previous) const;
};

} // namespace quorl
