#include "migration/quorl2_import_ledger.h"

#include "core/files/file_access.h"
#include "core/json/json_value.h"
#include "core/quorl_error.h"
#include "record/uuid_text.h"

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
    // The ledger is what keeps a file imported already from being written
    // again; one that cannot be read whole is never taken for an empty one.
    try {
        const JSONValue document = JSONValue::decode(readWholeFile(path));
        const JSONValue &imported = document["imported"];
        if (imported.kind() != JSONValue::Kind::array)
            throw QuorlError("It holds no list of imported files.");
        for (const JSONValue &entry : imported.array()) {
            const std::optional<std::string> name = entry["file"].string();
            const std::optional<std::string> digest = entry["sha256"].string();
            if (!name || !digest)
                throw QuorlError("It lists an entry without its file and digest.");
            std::optional<QUuid> item;
            if (const std::optional<std::string> id = entry["item"].string()) {
                item = uuidFromText(*id);
                if (!item)
                    throw QuorlError("It lists an entry whose item is not an id.");
            }
            ledger.add(*name, *digest, item);
        }
    } catch (...) {
        throw QuorlError(path.string()
                         + " is damaged, so the migration cannot tell which files it imported already; mend it and "
                           "check again. Cause: "
                         + errorDescription(std::current_exception()));
    }
    return ledger;
}

bool ImportLedger::contains(const std::string &relativePath, const std::string &digest) const
{
    return m_entries.contains({relativePath, digest});
}

std::optional<QUuid> ImportLedger::item(const std::string &relativePath, const std::string &digest) const
{
    const auto found = m_entries.find({relativePath, digest});
    return found == m_entries.end() ? std::nullopt : found->second;
}

void ImportLedger::add(const std::string &relativePath, const std::string &digest, std::optional<QUuid> item)
{
    m_entries[{relativePath, digest}] = item;
}

void ImportLedger::save(const fs::path &recordFolder) const
{
    JSONValue entries = JSONValue::makeArray();
    for (const auto &[key, item] : m_entries) {
        JSONValue entry = JSONValue::makeObject();
        entry.set("file", JSONValue(key.first));
        entry.set("sha256", JSONValue(key.second));
        if (item)
            entry.set("item", JSONValue(item->toString(QUuid::WithoutBraces).toStdString()));
        entries.append(std::move(entry));
    }
    JSONValue document = JSONValue::makeObject();
    document.set("imported", std::move(entries));
    writeFileAtomically(file(recordFolder), document.encode());
}

} // namespace quorl::Quorl2Migration
