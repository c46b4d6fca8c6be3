#include "registry/registry_publication.h"

#include "core/files/file_access.h"
#include "core/json/decoding_error.h"
#include "core/json/json_value.h"
#include "platform/desktop/user_base_folder.h"
#include "registry/registry_pattern.h"

#include <QString>
#include <QUrl>

#include <cerrno>
#include <cmath>
#include <system_error>

#include <sys/stat.h>

namespace quorl {

namespace fs = std::filesystem;

namespace {

// Seconds between the Unix epoch and 2001-01-01 00:00:00 UTC, the epoch of
// the stored start.
constexpr double publicationEpochOffset = 978'307'200.0;
// A Date counts nanoseconds in 64 bits, about 292 years either side of
// 1970: a stored start beyond that is no point in time, and converting it
// would wrap round to an arbitrary one.
constexpr double latestPublicationSeconds = 8.0e9;

const JSONValue &requiredPublicationMember(const JSONValue &object, const char *key)
{
    const JSONValue &member = object[key];
    if (member.isNull())
        throw DecodingError(DecodingError::Kind::valueNotFound, key, "Expected a value but found nothing.");
    return member;
}

} // namespace

bool RegistryPublication::matches(const RegistryPattern &copy) const
{
    return copy.authorId == author && (!registryID || *registryID == copy.id)
           && copy.version == baseVersion.value_or(0) + 1 && copy.contentHash && *copy.contentHash == bodyHash
           && copy.metadataHash() == metadataHash;
}

std::string RegistryPublication::encode() const
{
    const double unixSeconds = std::chrono::duration<double>(started.time_since_epoch()).count();
    JSONValue object = JSONValue::makeObject(
        {{"file", QUrl::fromLocalFile(QString::fromStdString(file.string())).toString(QUrl::FullyEncoded).toStdString()},
         {"author", author},
         {"name", name},
         {"bodyHash", bodyHash},
         {"metadataHash", metadataHash},
         {"started", unixSeconds - publicationEpochOffset}});
    if (registryID)
        object.set("registryID", *registryID);
    if (baseVersion)
        object.set("baseVersion", *baseVersion);
    return object.encode();
}

RegistryPublication RegistryPublication::decode(std::string_view text)
{
    const JSONValue value = JSONValue::decode(text);
    if (!value.isObject())
        throw DecodingError(DecodingError::Kind::typeMismatch, "",
                            "Expected a publication record object but found another kind of value.");
    RegistryPublication record;
    const QUrl url(QString::fromStdString(decodeString(requiredPublicationMember(value, "file"), "file")),
                   QUrl::StrictMode);
    if (!url.isValid() || !url.isLocalFile())
        throw DecodingError(DecodingError::Kind::dataCorrupted, "file", "Expected a file URL.");
    record.file = fs::path(url.toLocalFile().toStdString());
    record.author = decodeString(requiredPublicationMember(value, "author"), "author");
    record.name = decodeString(requiredPublicationMember(value, "name"), "name");
    if (!value["registryID"].isNull())
        record.registryID = decodeString(value["registryID"], "registryID");
    if (!value["baseVersion"].isNull()) {
        const auto version = value["baseVersion"].integer();
        if (!version)
            throw DecodingError(DecodingError::Kind::typeMismatch, "baseVersion",
                                "Expected an integer value but found another kind of value.");
        record.baseVersion = *version;
    }
    record.bodyHash = decodeString(requiredPublicationMember(value, "bodyHash"), "bodyHash");
    record.metadataHash = decodeString(requiredPublicationMember(value, "metadataHash"), "metadataHash");
    const auto started = requiredPublicationMember(value, "started").number();
    if (!started)
        throw DecodingError(DecodingError::Kind::typeMismatch, "started",
                            "Expected a number value but found another kind of value.");
    if (!std::isfinite(*started) || std::fabs(*started) > latestPublicationSeconds)
        throw DecodingError(DecodingError::Kind::dataCorrupted, "started", "The date is out of range.");
    // Dates keep milliseconds; a double of nanoseconds since 1970 does not
    // hold them exactly.
    record.started = Date(std::chrono::round<std::chrono::milliseconds>(
        std::chrono::duration<double>(*started + publicationEpochOffset)));
    return record;
}

fs::path RegistryPublicationStore::standardDirectory(const std::map<std::string, std::string> &environment)
{
    const auto home = environment.find("HOME");
    const fs::path homeData = home != environment.end() ? fs::path(home->second) / ".local" / "share" : fs::path();
    return userBaseFolder(environment, "XDG_DATA_HOME", homeData) / "Quorl Native POC" / "Registry Publications";
}

fs::path RegistryPublicationStore::recordFile(const fs::path &file) const
{
    return m_directory / (RegistryPattern::hash(file.string()) + ".json");
}

void RegistryPublicationStore::write(const RegistryPublication &record) const
{
    // The records name the person's files and registry ids: owner only.
    std::error_code failure;
    fs::create_directories(m_directory.parent_path(), failure);
    if (failure)
        throw fs::filesystem_error("Cannot create the publication journal's folder", m_directory.parent_path(),
                                   failure);
    if (::mkdir(m_directory.c_str(), 0700) != 0 && errno != EEXIST)
        throw fs::filesystem_error("Cannot create the publication journal's folder", m_directory,
                                   std::error_code(errno, std::generic_category()));
    writeFileAtomically(recordFile(record.file), record.encode());
}

void RegistryPublicationStore::remove(const fs::path &file) const
{
    std::error_code failure;
    fs::remove(recordFile(file), failure);
    if (failure)
        throw fs::filesystem_error("Cannot remove the publication record", recordFile(file), failure);
}

std::optional<RegistryPublication> RegistryPublicationStore::read(const fs::path &file) const
{
    const fs::path record = recordFile(file);
    std::error_code failure;
    if (!fs::exists(fs::symlink_status(record, failure)))
        return std::nullopt;
    return RegistryPublication::decode(readWholeFile(record));
}

} // namespace quorl
