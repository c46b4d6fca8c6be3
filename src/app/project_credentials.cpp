#include "app/project_credentials.h"

#include "core/quorl_error.h"
#include "core/project_file.h"

#include <QFileInfo>

#include <sstream>

namespace quorl {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t projectSettingsLimit = 1 << 20;

AgentCredentialSource::Kind decodeKind(const JSONValue &source)
{
    const auto kind = source["kind"].string();
    if (kind == "keyhold")
        return AgentCredentialSource::Kind::keyhold;
    if (kind == "onePassword")
        return AgentCredentialSource::Kind::onePassword;
    if (kind == "envFile")
        return AgentCredentialSource::Kind::envFile;
    if (kind == "awsProfile")
        return AgentCredentialSource::Kind::awsProfile;
    throw QuorlError("An agent credential source has no known kind.");
}

} // namespace

JSONValue readProjectSettingsDocument(const fs::path &project)
{
    const auto text = readProjectFile(project, fs::path(".quorl") / "project.json", projectSettingsLimit);
    return text ? JSONValue::decode(*text) : JSONValue::makeObject();
}

std::optional<std::vector<AgentCredentialSource>> ProjectCredentials::load(const fs::path &project)
{
    const JSONValue document = readProjectSettingsDocument(project);
    const JSONValue &quorl = document["quorl"];
    if (quorl.isNull())
        return std::nullopt;
    if (!quorl.isObject())
        throw QuorlError("The project's quorl settings must be an object.");
    const JSONValue &credentials = quorl["credentials"];
    if (credentials.isNull())
        return std::nullopt;
    if (credentials.kind() != JSONValue::Kind::array)
        throw QuorlError("The project's agent credentials must be a list.");
    std::vector<AgentCredentialSource> sources;
    for (const JSONValue &source : credentials.array())
        sources.push_back({decodeKind(source)});
    return sources;
}

std::set<AgentCredentialSource::Kind>
ProjectCredentials::served(const std::optional<std::vector<AgentCredentialSource>> &sources)
{
    if (!sources)
        return {AgentCredentialSource::Kind::keyhold};
    std::set<AgentCredentialSource::Kind> kinds;
    for (const AgentCredentialSource &source : *sources)
        if (source.kind == AgentCredentialSource::Kind::keyhold || source.kind == AgentCredentialSource::Kind::onePassword)
            kinds.insert(source.kind);
    return kinds;
}

std::optional<fs::path> OnePassword::mcpBinary(const fs::path &home, const std::optional<std::string> &path)
{
    std::vector<fs::path> directories{"/opt/homebrew/bin", "/usr/local/bin", home / ".local" / "bin"};
    if (path) {
        std::stringstream stream(*path);
        std::string piece;
        while (std::getline(stream, piece, ':'))
            if (!piece.empty())
                directories.emplace_back(piece);
    }
    for (const fs::path &directory : directories) {
        const fs::path candidate = directory / "1password-mcp";
        const QFileInfo info(QString::fromStdString(candidate.string()));
        if (info.isFile() && info.isExecutable())
            return candidate;
    }
    return std::nullopt;
}

JSONValue OnePassword::mcpServer(const fs::path &binary)
{
    return JSONValue::makeObject({{"type", "stdio"}, {"command", binary.string()}, {"args", JSONValue::makeArray()}});
}

} // namespace quorl
