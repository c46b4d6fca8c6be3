#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <utility>

namespace quorl::Quorl2Migration {

// The older files a migration has written into the record, kept beside the
// record as "migration-imported.json": a file whose item was written but
// that could not be removed is then known again by its path and bytes, and
// is not imported a second time.
class ImportLedger {
public:
    static std::filesystem::path file(const std::filesystem::path &recordFolder);
    // An empty ledger when there is no file. Throws what reading and
    // parsing a damaged file throws.
    static ImportLedger load(const std::filesystem::path &recordFolder);

    bool contains(const std::string &relativePath, const std::string &digest) const;
    void add(const std::string &relativePath, const std::string &digest);
    // Written whole, atomically.
    void save(const std::filesystem::path &recordFolder) const;

private:
    std::set<std::pair<std::string, std::string>> m_entries;
};

} // namespace quorl::Quorl2Migration
