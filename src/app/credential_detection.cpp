#include "app/credential_detection.h"

#include "core/files/file_access.h"
#include "platform/browsers/application_catalog.h"
#include "project/project_credentials.h"

#include <QString>
#include <QStringList>

#include <algorithm>

#include <unistd.h>

namespace quorl {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t detectionFileLimit = 1 << 20;

// Read without waiting: these are other programs' files, and a pipe in
// the place of one, with no writer, would hold the reading worker for good.
std::optional<std::string> detectionRead(const fs::path &file)
{
    try {
        return readFileUpTo(file, detectionFileLimit);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

QString detectionTrimmed(QString text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && (text[start] == u' ' || text[start] == u'\t'))
        ++start;
    while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.mid(start, end - start);
}

bool detectionExists(const fs::path &path)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error)) && !error;
}

std::optional<bool> detectionAuthorised(const fs::path &foldersFile, const fs::path &project)
{
    const auto bytes = detectionRead(foldersFile);
    if (!bytes)
        return std::nullopt;
    try {
        return Keyhold::authorised(project.string(), Keyhold::folders(*bytes));
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

std::optional<fs::path> detectionOnePasswordApp(const CredentialDetection::Places &places)
{
    if (places.catalog)
        if (auto entry = places.catalog->locate(CredentialDetection::onePasswordApplicationID, std::nullopt))
            return entry;
    std::error_code error;
    if (fs::is_regular_file(places.onePasswordExecutable, error)
        && ::access(places.onePasswordExecutable.c_str(), X_OK) == 0)
        return places.onePasswordExecutable;
    return std::nullopt;
}

} // namespace

CredentialDetection CredentialDetection::detect(const Places &places)
{
    CredentialDetection found;
    if (places.catalog)
        found.keyhold = AddOns::state(*places.catalog, AddOn::keyhold(), std::nullopt);
    found.keyholdAuthorised = detectionAuthorised(places.keyholdFolders, places.project);
    found.onePasswordMCP = OnePassword::mcpBinary(places.home, places.path);
    found.onePasswordApp = detectionOnePasswordApp(places);
    found.awsProfiles = awsProfilesIn(places.home);
    for (const char *name : {".env", ".env.local", ".env.development"})
        if (detectionExists(places.project / name))
            found.envFiles.emplace_back(name);
    return found;
}

std::vector<std::string> CredentialDetection::awsProfilesIn(const fs::path &home)
{
    std::vector<std::string> names;
    for (const char *file : {"config", "credentials"}) {
        const auto text = detectionRead(home / ".aws" / file);
        if (!text)
            continue;
        for (std::string &name : profiles(*text))
            if (std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(std::move(name));
    }
    return names;
}

std::vector<std::string> CredentialDetection::profiles(const std::string &text)
{
    std::vector<std::string> names;
    const QString whole = QString::fromStdString(text);
    QString line;
    auto take = [&names](const QString &raw) {
        const QString trimmed = detectionTrimmed(raw);
        if (trimmed.size() < 2 || !trimmed.startsWith(u'[') || !trimmed.endsWith(u']'))
            return;
        QString name = detectionTrimmed(trimmed.mid(1, trimmed.size() - 2));
        if (name.startsWith(QStringLiteral("profile ")))
            name = detectionTrimmed(name.mid(8));
        if (name.isEmpty() || name.startsWith(QStringLiteral("sso-session")))
            return;
        names.push_back(name.toStdString());
    };
    // Every line break the text may hold ends a line; a carriage return
    // before a line feed adds only an empty line, which counts for nothing.
    for (const QChar character : whole) {
        const char16_t unit = character.unicode();
        if (unit == u'\n' || unit == u'\v' || unit == u'\f' || unit == u'\r' || unit == 0x85 || unit == 0x2028
            || unit == 0x2029) {
            take(line);
            line.clear();
        } else {
            line.append(character);
        }
    }
    take(line);
    return names;
}

std::vector<AgentCredentialSource> CredentialDetection::suggestions(
    const std::vector<AgentCredentialSource> &chosen) const
{
    using Kind = AgentCredentialSource::Kind;
    std::vector<AgentCredentialSource> found;
    if (keyhold.installed())
        found.push_back({Kind::keyhold, std::nullopt});
    if (onePasswordMCP)
        found.push_back({Kind::onePassword, std::nullopt});
    for (const std::string &file : envFiles)
        found.push_back({Kind::envFile, file});
    for (const std::string &profile : awsProfiles)
        found.push_back({Kind::awsProfile, profile});
    std::erase_if(found, [&chosen](const AgentCredentialSource &source) {
        return std::find(chosen.begin(), chosen.end(), source) != chosen.end();
    });
    return found;
}

} // namespace quorl
