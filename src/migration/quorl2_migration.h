#pragma once

#include "core/json/yaml_value.h"
#include "record/vocabulary/vocabulary_work.h"

#include <QUuid>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorl {
class JSONValue;
}

// Projects of the older release ("Quorl 2") kept their stories and epics as
// markdown files with YAML frontmatter in a stories folder, and their
// progress in JSON files under ".quorl/state". These plain functions of what
// is on disk read that layout for the migration assistant; nothing here
// writes to the project except `removeIfEmpty`. They block on the disk and
// on git, so callers run them away from the main thread.
namespace quorl::Quorl2Migration {

struct Story {
    std::string slug;
    std::filesystem::path file;
    std::optional<std::filesystem::path> state;
    std::string title;
    std::string body;
    ItemPriority priority = ItemPriority::normal;
    bool done = false;
    bool started = false;
    // The SHA-256 of the file's bytes, and whether the record's import
    // ledger lists the file with those bytes: an earlier run wrote its item
    // but could not remove the file.
    std::string digest;
    bool imported = false;
    // The item the ledger noted for the file; a run stopped between the
    // note and the write left one the record does not hold.
    std::optional<QUuid> notedItem;
    // Of the state file's bytes, which go only while they are those.
    std::string stateDigest;

    bool operator==(const Story &) const = default;
};

struct Epic {
    std::string slug;
    std::filesystem::path file;
    std::optional<std::filesystem::path> state;
    std::string title;
    std::string body;
    bool done = false;
    bool running = false;
    std::vector<std::string> stories;
    std::string digest;
    bool imported = false;
    std::optional<QUuid> notedItem;
    std::string stateDigest;

    bool operator==(const Epic &) const = default;
};

struct Problem {
    // A path relative to the project folder, or "record" or ".quorl/state".
    std::string file;
    std::string reason;

    bool operator==(const Problem &) const = default;
};

struct Survey {
    std::filesystem::path project;
    // The stories folder as read, relative to the project.
    std::string folder;
    std::vector<Story> stories;
    std::vector<Epic> epics;
    std::vector<std::filesystem::path> attachments;
    std::vector<Problem> unreadable;
    std::vector<std::string> uncommitted;

    // Derived on every use, never stored.
    std::vector<Story> open() const;
    std::vector<Epic> openEpics() const;
    std::vector<Epic> running() const;
    // Open, started stories that no running epic lists.
    std::vector<Story> started() const;

    bool operator==(const Survey &) const = default;
};

struct Document {
    YAMLValue meta;
    std::string body;
    // The SHA-256 of the bytes read.
    std::string digest;
};

// What a run did.
struct Report {
    // The titles of the items written, in order.
    std::vector<std::string> imported;
    // The files removed, relative to the project, in order.
    std::vector<std::string> removed;
    std::vector<Problem> failed;
    // The regular files still in the stories folder.
    std::vector<std::string> left;
    int attachments = 0;
    bool stateRemoved = false;

    bool operator==(const Report &) const = default;
};

// What a migration would find, or nothing when the project holds no trace
// of the older layout. Throws QuorlError when the project folder is gone,
// when the settings file or a stories folder cannot be read, or when the
// stories folder named in the settings is not a folder inside the project.
// Given the record's folder, the entries its import ledger lists with the
// same bytes are marked imported.
std::optional<Survey> survey(const std::filesystem::path &project,
                             const std::optional<std::filesystem::path> &recordFolder = std::nullopt);
// The stories folder's name: "storiesDirectory" of the settings trimmed of
// "/" and spaces, else "stories".
std::string storiesDirectory(const std::filesystem::path &project);
// The ".md" entries of the folder in plain string order; none when the
// folder does not exist.
std::vector<std::filesystem::path> markdownFiles(const std::filesystem::path &folder);
// The project's files are read only when they lie inside it, links
// resolved, are regular files and are at most 4 MiB; otherwise these throw
// ProjectFileRefusal with the reason, and the survey lists the file as
// unreadable, which leaves it in place.
// The bytes of a project file, or nothing when nothing is there.
std::optional<std::string> fileBytes(const std::filesystem::path &project, const std::filesystem::path &file);
Document document(const std::filesystem::path &project, const std::filesystem::path &file);
// The file's JSON object, or nothing when no file is there.
std::optional<JSONValue> json(const std::filesystem::path &project, const std::filesystem::path &file);
// The plain text of a frontmatter value, trimmed; none when empty.
std::optional<std::string> text(const YAMLValue *value);
// The first level-one heading of a markdown body.
std::optional<std::string> heading(std::string_view body);
Story story(const std::filesystem::path &project, const std::filesystem::path &file,
            const std::filesystem::path &stateFolder);
Epic epic(const std::filesystem::path &project, const std::filesystem::path &file,
          const std::filesystem::path &stateFolder);
// The paths git reports as changed or untracked inside the stories folder,
// as git prints them; none when git fails.
std::vector<std::string> uncommitted(const std::filesystem::path &project, const std::string &folder);

// Whether the path's last name is short enough for a file system to hold a
// file of that name.
bool fitsAFileName(const std::filesystem::path &path);
std::string relative(const std::filesystem::path &file, const std::filesystem::path &project);
// The regular files still inside the folder, relative to the project and
// sorted; ".DS_Store" is not counted.
std::vector<std::string> leftovers(const std::filesystem::path &folder, const std::filesystem::path &project);
// Removes the folder when it holds nothing but a ".DS_Store"; never fails.
void removeIfEmpty(const std::filesystem::path &folder);

// The item text of a story: its body without a heading that repeats the
// title, and the sign-off, subtasks and attachments of its frontmatter
// under "## From Quorl 2".
std::string storyBody(std::string_view body, std::string_view title, const YAMLValue &meta);
// The text with each link into "attachments/" pointed at the copy in
// `folder`.
std::string relink(std::string_view text, const std::filesystem::path &folder);

} // namespace quorl::Quorl2Migration
