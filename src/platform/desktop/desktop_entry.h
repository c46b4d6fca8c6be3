#pragma once

#include <QStringList>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorl {

// The file name ending of every desktop entry.
inline constexpr std::string_view desktopEntrySuffix = ".desktop";

// The keys of a desktop entry's "[Desktop Entry]" group; the first of a
// repeated key counts. Localised keys ("Name[de]") are keys of their own.
struct DesktopEntry {
    std::map<std::string, std::string> keys;

    std::optional<std::string> value(const std::string &key) const;
    // The key's ";"-separated list, empty items left out.
    std::vector<std::string> list(const std::string &key) const;
    // "Hidden=true": the entry stands for a deleted application and hides
    // every entry of its id further down the folders.
    bool hidden() const;
};

// None when the file cannot be read or has no "[Desktop Entry]" group.
std::optional<DesktopEntry> readDesktopEntry(const std::filesystem::path &path);

// The words of an Exec line with its field codes taken out; "%u", "%U",
// "%f" and "%F" become `link` when one is given, and a link that had no
// place in the line is added at the end.
QStringList execWords(const std::string &exec, const std::optional<std::string> &link);

// Starts the first word as a program with the rest as its arguments,
// detached and without a shell, so no word is ever read as shell syntax.
// Answers the reason when the program could not be started.
std::optional<std::string> startDetachedWords(QStringList words);

// One desktop entry file under its desktop-file id, its file name. Entries
// in subfolders of an applications folder are not looked at: no browser
// installs its entry there.
struct DesktopEntryFile {
    std::string id;
    std::filesystem::path path;
};

// Every entry file of the folders, each id once: the first folder in
// precedence order that has a file for an id decides it, as the desktop
// itself resolves ids.
std::vector<DesktopEntryFile> desktopEntryFiles(const std::vector<std::filesystem::path> &folders);

// The file of one id in the first folder that has it, or none.
std::optional<std::filesystem::path> desktopEntryFile(const std::vector<std::filesystem::path> &folders,
                                                      const std::string &id);

} // namespace quorl
