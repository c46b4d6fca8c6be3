#pragma once

#include "governance/governance_item.h"

#include <QByteArray>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quorl {

struct YAMLValue;
class YAMLLoadError;

// The editable text form of a governance item that editors bind to and the
// writer saves.
struct GovernanceDraft {
    std::string name;
    std::string summary;
    std::string content;
    std::string match;
    // One glob a line.
    std::string globs;
    // One entry a line.
    std::string contentMatch;
    // Comma-separated.
    std::string categories;

    GovernanceDraft() = default;
    explicit GovernanceDraft(const GovernanceItem &item);
    bool operator==(const GovernanceDraft &other) const = default;
};

// A library file that moved or went away: `replacement` is the item now
// standing for it, none when it went to the Trash or was removed.
struct GovernanceMutation {
    std::filesystem::path oldURL;
    std::optional<GovernanceItem> replacement;
    bool operator==(const GovernanceMutation &other) const = default;
};

// A library file split into its frontmatter and its trimmed body.
struct GovernanceFileParts;

// One library of one project. It holds nothing but the two names: every
// operation reads the disk anew.
class GovernanceStore {
public:
    // Library files and the settings file are read whole; larger ones are
    // refused.
    static constexpr std::size_t fileSizeLimit = 2'097'152;

    GovernanceStore(std::filesystem::path project, GovernanceKind kind) : m_project(std::move(project)), m_kind(kind) {}

    const std::filesystem::path &project() const { return m_project; }
    GovernanceKind kind() const { return m_kind; }

    // The frontmatter (a mapping with text keys; empty when the file has
    // none) and the body. Throws QuorlError.
    static GovernanceFileParts parts(const QByteArray &data);
    // The sentence for a failure of the YAML loader.
    static std::string explain(const YAMLLoadError &error);
    static GovernanceItem parse(const QByteArray &data, const std::filesystem::path &url, GovernanceKind kind,
                                const std::string &folder);
    // The file stem for a document name.
    static std::string slug(std::string_view name);

    // The library folder, links resolved. Throws QuorlError.
    std::filesystem::path directory() const;
    // Throws QuorlError when the location leads outside the project or is a
    // symbolic link.
    void validateLocation(const std::filesystem::path &url) const;
    // Throws QuorlError unless the item's file is still in this library and
    // holds the bytes it was read with.
    void verify(const GovernanceItem &item) const;

    // Every readable file of the library in the file browser's order, with
    // a reason for each unreadable one, and for each folder within it that
    // cannot be read or lies more than 32 folders deep. A missing folder
    // lists nothing. Throws QuorlError or the platform's error when the
    // library's own folder cannot be walked or it holds more than 10,000
    // entries. Takes no lock: a listing only reads.
    GovernanceListing list() const;

    // Writes the draft over the replaced item (moving it when the name gives
    // a new file name) or as a new file, and returns the item as written. A
    // draft that keeps the item's name leaves the file and its name line as
    // they were; a new file needs the project folder to be there.
    GovernanceItem save(const GovernanceDraft &draft, const std::optional<GovernanceItem> &replacing,
                        const std::optional<std::string> &basedOn = std::nullopt,
                        const std::optional<std::string> &authorizedRegistryID = std::nullopt) const;

    // Moves the item's file to the Trash and returns where it went.
    std::filesystem::path trash(const GovernanceItem &item) const;
    // Gives the item a new name, and a new file name when the name's slug
    // changes; returns the item under its new name.
    GovernanceItem rename(const GovernanceItem &item, const std::string &name,
                          const std::optional<std::string> &authorizedRegistryID = std::nullopt) const;
    // Brings the principles table of the project's README in step with the
    // principles library; a patterns store does nothing.
    void syncReadme() const;
    // The README text with its principles table made of the items.
    static std::string readme(const std::string &text, const std::vector<GovernanceItem> &items,
                              const std::filesystem::path &project);

private:
    std::filesystem::path m_project;
    GovernanceKind m_kind;
};

} // namespace quorl
