#pragma once

#include <QUuid>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace quorl::Quorl2Migration {

// The older files a migration has written into the record, kept beside the
// record as "migration-imported.json". Each file is noted with the id of its
// item before the item is written: a run stopped after the write, or a file
// that could not be removed, is then known again by its path and bytes, and
// its item is not written a second time; a run stopped before the write
// left a note whose item the record does not hold, and a later run writes it.
class ImportLedger {
public:
    static std::filesystem::path file(const std::filesystem::path &recordFolder);
    // An empty ledger when there is no file. Throws what reading and
    // parsing a damaged file throws.
    static ImportLedger load(const std::filesystem::path &recordFolder);

    bool contains(const std::string &relativePath, const std::string &digest) const;
    // The item noted for the file; none where the file is not listed, or was
    // listed by an older run, which noted a file only once its item was in
    // the record.
    std::optional<QUuid> item(const std::string &relativePath, const std::string &digest) const;
    void add(const std::string &relativePath, const std::string &digest, std::optional<QUuid> item = std::nullopt);
    // Written whole, atomically.
    void save(const std::filesystem::path &recordFolder) const;

private:
    std::map<std::pair<std::string, std::string>, std::optional<QUuid>> m_entries;
};

} // namespace quorl::Quorl2Migration
