#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quorl {

class OrderedJSON;

// A project's settings live in `.quorl/project.json`, one JSON object the
// person edits by hand and commits, that agents change through a tool and
// that several windows rewrite. It is read here (`document`) and rewritten
// here (`edit`) and nowhere else, so member order, number texts and keys
// the application does not know survive every rewrite.
//
// Top-level keys (all optional):
//   name                 text; display name (else projectName)        project profile
//   projectName          text; older name key, never written
//   conventions          [text]; convention ids (else activeConventions) project profile
//   activeConventions    [text]; older conventions key, never written
//   headerColor          text; older colour, read when quorl.colour is absent
//   worktreeDirectory    text path; where environment worktrees go      queue settings
//   branchPrefix         text; first part of environment branches ("story")
//   patternsDirectory    relative path (".quorl/patterns")
//   principlesDirectory  relative path (else docsDirectory, else "docs")
//   docsDirectory        relative path; older principles key
//   storiesDirectory     relative path ("stories"); the older file layout
//   activeCategories     [text]; governance categories treated as active
//   nativePreviewGallery, nativeLifecycleTrial   kept as written
//   quorl                object; the application's own settings, removed
//                        by any writer that leaves it empty
// Keys of `quorl` (all optional; new application keys go here):
//   colour        "#rrggbb", lower case                        project profile
//   tonightAt     "HH:mm", written with two digits             queue settings
//   diskFloorGB   whole number >= 0, units of 2^30 bytes       queue settings
//   setupCommand  text; shell command run for a new environment queue settings
//   stopCommand   text; shell command that stops an environment queue settings
//   portBase      whole number 1-65535, never written
//   portStride    whole number 1-65535, never written
//   credentials   [{"kind": ..., "path"/"profile": ...}]        agent credentials
//
// The setup and stop commands come from a file a cloned repository brings
// along; nothing here runs them.
struct ProjectQueueSettings {
    struct Clock {
        int hour = 0;
        int minute = 0;
        friend bool operator==(const Clock &, const Clock &) = default;
    };

    std::optional<std::int64_t> diskFloorGB;
    std::optional<std::string> setupCommand;
    std::optional<std::string> stopCommand;
    std::optional<std::string> worktreeDirectory;
    std::optional<std::string> tonightAt;

    friend bool operator==(const ProjectQueueSettings &, const ProjectQueueSettings &) = default;

    // The largest settings file read, 2 MiB, as the catalog reads it, so
    // the pages built on either never refuse a file the other one read.
    static constexpr std::size_t sizeLimit = 2'097'152;

    // The whole file as an object; an empty object when there is no file.
    // Throws QuorlError for a file that does not parse or is no object, and
    // the platform's error when it cannot be read.
    // A reader with a smaller limit of its own passes it.
    static OrderedJSON document(const std::filesystem::path &project, std::size_t limit = sizeLimit);
    // The file's one value, of whatever kind, for a reader with a refusal of
    // its own for a file that holds no object; an empty object when there is
    // no file. A parse failure names the file by its path.
    static OrderedJSON value(const std::filesystem::path &project);
    // The document's `quorl` object; an empty object when there is none.
    // Throws QuorlError when it is something else.
    static OrderedJSON quorlObject(const OrderedJSON &document);
    // Puts the `quorl` object back where it stood (at the end when new),
    // or removes it when it holds nothing.
    static void setQuorlObject(OrderedJSON &document, OrderedJSON quorl);
    static ProjectQueueSettings load(const std::filesystem::path &project);
    // The same from the file's document, read once by a reader of both the
    // profile and these settings.
    static ProjectQueueSettings fromDocument(const OrderedJSON &document);
    // A text member trimmed of white space and line breaks; none when absent,
    // null or blank. Throws "The project's <name> setting must be text."
    static std::optional<std::string> settingText(const OrderedJSON *value, const std::string &name);
    // Writes only the members whose values differ from `previous`, the
    // settings as loaded before the edit.
    void save(const std::filesystem::path &project, const ProjectQueueSettings &previous) const;
    // The same change made on the document of an edit of the file, for a
    // writer that saves more than these settings at once.
    void applyTo(OrderedJSON &document, const ProjectQueueSettings &previous) const;

    // "HH:mm" with a one- or two-digit hour; none for anything else.
    static std::optional<Clock> clock(std::string_view text);
    // The time with a two-digit hour; none for no or blank text. Throws
    // QuorlError for text that is no time.
    static std::optional<std::string> normalisedTonight(const std::optional<std::string> &text);

    // The one writer of the file: reads it afresh, applies `change` to its
    // document and writes the result rendered with two spaces a level,
    // keeping whether the old text ended with a line feed. Nothing is
    // written when the text would not change. When another program writes
    // the file meanwhile, `change` is applied once more to what it wrote.
    // Refuses to rewrite a file that is not UTF-8 text. Whatever `change`
    // throws is passed on and nothing is written.
    static void edit(const std::filesystem::path &project, const std::function<void(OrderedJSON &document)> &change);
};

} // namespace quorl
