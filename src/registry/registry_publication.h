#pragma once

#include "core/time/date.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace quorl {

struct RegistryPattern;

// One publication whose outcome is not settled yet: kept on disk from just
// before the request leaves until the file records the answer, so the same
// publication is never sent twice by accident.
struct RegistryPublication {
    std::filesystem::path file;
    // The userId of the publisher.
    std::string author;
    std::string name;
    // None for a first publication until the registry's answer names it.
    std::optional<std::string> registryID;
    std::optional<std::int64_t> baseVersion;
    std::string bodyHash;
    std::string metadataHash;
    Date started = std::chrono::system_clock::now();

    // Whether the registry copy is exactly this publication: same author
    // and id, the version after the base, the same body and metadata.
    bool matches(const RegistryPattern &copy) const;

    // The record file's JSON text; decode throws the JSON reader's or the
    // decoder's error for a text of another form.
    std::string encode() const;
    static RegistryPublication decode(std::string_view text);

    friend bool operator==(const RegistryPublication &, const RegistryPublication &) = default;
};

// The journal folder: one record file per local pattern path.
class RegistryPublicationStore {
public:
    explicit RegistryPublicationStore(std::filesystem::path directory) : m_directory(std::move(directory)) {}

    // "Quorl Native POC/Registry Publications" under the user's data folder
    // ($XDG_DATA_HOME, else ~/.local/share), wherever the rest of the
    // state lives.
    static std::filesystem::path standardDirectory(const std::map<std::string, std::string> &environment);

    const std::filesystem::path &directory() const { return m_directory; }
    // The record's file: the body hash of the path text, then ".json".
    std::filesystem::path recordFile(const std::filesystem::path &file) const;

    // Replaces the file's record atomically, creating the folder owner-only.
    void write(const RegistryPublication &record) const;
    // Removes the file's record; no record is no error.
    void remove(const std::filesystem::path &file) const;
    // The file's record, or none; a record that cannot be read throws.
    std::optional<RegistryPublication> read(const std::filesystem::path &file) const;

private:
    std::filesystem::path m_directory;
};

} // namespace quorl
