#pragma once

#include <QMetaType>
#include <QString>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace quorl {

class JSONValue;
struct ProjectCloseDecision;

// The value a project's windows are opened and restored by: the project
// folder's standardised path. Equal, and one window, by that path alone.
struct ProjectWindowTarget {
    std::string path;

    // {"path": <path>}.
    JSONValue encoded() const;
    // None when "path" is missing or not text; other keys are ignored.
    static std::optional<ProjectWindowTarget> decoded(const JSONValue &value);

    bool operator==(const ProjectWindowTarget &) const = default;
};

QString windowIdentity(const ProjectWindowTarget &target);

// A project folder's path in the standard form its windows are keyed by:
// absolute, without "." and ".." parts or a trailing slash.
std::string standardProjectPath(const std::filesystem::path &folder);

// The message and detail of the prompt shown when a project's last window
// closes while something of it is at work; none when it may close at once.
struct ClosePrompt {
    std::string message;
    std::string detail;
};
std::optional<ClosePrompt> closePrompt(const ProjectCloseDecision &decision, const std::string &project);

} // namespace quorl

Q_DECLARE_METATYPE(quorl::ProjectWindowTarget)
