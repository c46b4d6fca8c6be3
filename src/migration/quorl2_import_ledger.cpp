#include "migration/quorl2_import_ledger.h"

#include "core/files/file_access.h"
#include "core/json/json_value.h"
#include "core/quorl_error.h"

#include <system_error>

namespace quorl::Quorl2Migration {

namespace fs = std::filesystem;

fs::path ImportLedger::file(const fs::path &recordFolder)
{
    return recordFolder / "migration-imported.json";
}

ImportLedger ImportLedger::load(const fs::path &recordFolder)
{
    ImportLedger ledger;
    const fs::path path = file(recordFolder);
    std::error_code missing;
    if (!fs::exists(path, missing))
        return ledger;
    const JSONValue document = JSONValue::decode(readWholeFile(path));
    for (const JSONValue &entry : document["imported"].array()) {
        const std::optional<std::string> name = entry["file"].string();
        const std::optional<std::string> digest = entry["sha256"].string();
        if (!name || !digest)
            throw QuorlError(path.filename().string() + " lists an entry without its file and digest.");
        ledger.add(*name, *digest);
    }
    return ledger;
}

bool ImportLedger::contains(const std::string &relativePath, const std::string &digest) const
{
    return m_entries.contains({relativePath, digest});
}

void ImportLedger::add(const std::string &relativePath, const std::string &digest)
{
    m_entries.emplace(relativePath, digest);
}

void ImportLedger::save(const fs::path &recordFolder) const
{
    JSONValue entries = JSONValue::makeArray();
    for (const auto &[name, digest] : m_entries) {
        JSONValue entry = JSONValue::makeObject();
        entry.set("file", JSONValue(name));
        entry.set("sha256", JSONValue(digest));
        entries.append(std::move(entry));
    }
    JSONValue document = JSONValue::makeObject();
    document.set("imported", std::move(entries));
    writeFileAtomically(file(recordFolder), document.encode());
}

} // namespace quorl::Quorl2Migration
