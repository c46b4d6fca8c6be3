#include "project/project_credentials.h"

#include "core/quorl_error.h"
#include "core/text/blank_trimming.h"
#include "project/ordered_json.h"
#include "project/project_queue_settings.h"

#include <array>

#include <unistd.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using Kind = AgentCredentialSource::Kind;

constexpr std::array<Kind, 4> allKinds{Kind::keyhold, Kind::onePassword, Kind::envFile, Kind::awsProfile};

bool hasValue(Kind kind)
{
    return kind == Kind::envFile || kind == Kind::awsProfile;
}

std::string valueMember(Kind kind)
{
    return kind == Kind::envFile ? "path" : "profile";
}

std::string kindInSentence(Kind kind)
{
    return kind == Kind::envFile ? "env file" : "aws profile";
}

// Line breaks and other control characters, C0, DEL and C1, and the
// Unicode line and paragraph separators.
bool holdsControlCharacter(std::string_view text)
{
    for (std::size_t index = 0; index < text.size(); ++index) {
        const auto byte = static_cast<unsigned char>(text[index]);
        const auto next = index + 1 < text.size() ? static_cast<unsigned char>(text[index + 1]) : 0;
        const auto third = index + 2 < text.size() ? static_cast<unsigned char>(text[index + 2]) : 0;
        if (byte < 0x20 || byte == 0x7F || (byte == 0xC2 && next >= 0x80 && next <= 0x9F)
            || (byte == 0xE2 && next == 0x80 && (third == 0xA8 || third == 0xA9)))
            return true;
    }
    return false;
}

// The value reaches shell lines that agents are told to run, in this
// project and every worktree, so a committed file must not be able to
// start a line of its own there.
void requireOneLine(Kind kind, std::string_view value)
{
    if (holdsControlCharacter(value))
        throw QuorlError("The project's " + kindInSentence(kind) + " credential's " + valueMember(kind)
                         + " must not hold line breaks or other control characters.");
}

AgentCredentialSource decodeSource(const OrderedJSON &entry)
{
    const OrderedJSON *stored = entry["kind"];
    const Kind *kind = nullptr;
    if (stored && stored->kind() == OrderedJSON::Kind::string)
        for (const Kind &candidate : allKinds)
            if (AgentCredentialSource::storedValue(candidate) == stored->text())
                kind = &candidate;
    if (!kind) {
        std::string values;
        for (const Kind candidate : allKinds)
            values += (values.empty() ? "" : ", ") + AgentCredentialSource::storedValue(candidate);
        throw QuorlError("Each of the project's agent credentials needs a kind: " + values + ".");
    }
    if (!hasValue(*kind))
        return AgentCredentialSource{*kind, std::nullopt};
    const OrderedJSON *member = entry[valueMember(*kind)];
    const std::string value =
        member && member->kind() == OrderedJSON::Kind::string ? trimmedOfBlanks(member->text()) : "";
    if (value.empty())
        throw QuorlError("The project's " + kindInSentence(*kind) + " credential needs its " + valueMember(*kind) + ".");
    requireOneLine(*kind, value);
    return AgentCredentialSource{*kind, value};
}

OrderedJSON encodeSource(const AgentCredentialSource &source)
{
    std::vector<OrderedJSON::Member> members{{"kind", OrderedJSON::string(AgentCredentialSource::storedValue(source.kind))}};
    if (hasValue(source.kind))
        members.push_back({valueMember(source.kind), OrderedJSON::string(source.value.value_or(""))});
    return OrderedJSON::object(std::move(members));
}

bool isExecutableFile(const fs::path &file)
{
    std::error_code error;
    return fs::is_regular_file(file, error) && ::access(file.c_str(), X_OK) == 0;
}

} // namespace

ProjectCredentials::Sources ProjectCredentials::load(const fs::path &project)
{
    const OrderedJSON quorl = ProjectQueueSettings::quorlObject(ProjectQueueSettings::document(project));
    const OrderedJSON *credentials = quorl["credentials"];
    if (!credentials || credentials->kind() == OrderedJSON::Kind::null)
        return std::nullopt;
    if (credentials->kind() != OrderedJSON::Kind::array)
        throw QuorlError("The project's agent credentials must be a list.");
    std::vector<AgentCredentialSource> sources;
    for (const OrderedJSON &entry : credentials->elements())
        sources.push_back(decodeSource(entry));
    return sources;
}

void ProjectCredentials::save(const Sources &sources, const fs::path &project)
{
    if (sources) {
        std::set<std::string> ids;
        for (const AgentCredentialSource &source : *sources) {
            if (!ids.insert(source.id()).second)
                throw QuorlError("A credential source is listed once.");
            if (hasValue(source.kind))
                requireOneLine(source.kind, source.value.value_or(""));
        }
    }
    ProjectQueueSettings::edit(project, [&](OrderedJSON &document) {
        OrderedJSON quorl = ProjectQueueSettings::quorlObject(document);
        std::optional<OrderedJSON> list;
        if (sources) {
            std::vector<OrderedJSON> entries;
            for (const AgentCredentialSource &source : *sources)
                entries.push_back(encodeSource(source));
            list = OrderedJSON::array(std::move(entries));
        }
        quorl.set("credentials", std::move(list));
        ProjectQueueSettings::setQuorlObject(document, std::move(quorl));
    });
}

std::set<Kind> ProjectCredentials::served(const Sources &sources)
{
    if (!sources)
        return {Kind::keyhold};
    std::set<Kind> kinds;
    for (const AgentCredentialSource &source : *sources)
        if (source.kind == Kind::keyhold || source.kind == Kind::onePassword)
            kinds.insert(source.kind);
    return kinds;
}

std::string ProjectCredentials::foundationSection(const Sources &sources)
{
    std::string section =
        "### Credentials\n\nThe access you use to build and operate this project's services (cloud accounts, auth "
        "tenants, deploy and admin tokens) is not the software's own configuration, and it is never in the "
        "repository. Never write one into a file, a commit, a note or a message, and never ask the person to paste "
        "one. If a task needs one you cannot find where this section says, ask the person once, naming the "
        "credential and where it should be added.\n\n";
    if (!sources || sources->empty())
        return section
            + "This project has not chosen its sources yet (Project settings \u203A Agent credentials). Look for a "
              "`keyhold` or `1password` MCP server in this conversation before asking.";
    section += "Look here, in this order:\n\n";
    for (std::size_t index = 0; index < sources->size(); ++index)
        section += (index == 0 ? "- " : "\n- ") + (*sources)[index].agentLine();
    return section;
}

std::optional<fs::path> OnePassword::mcpBinary(const fs::path &home, const std::optional<std::string> &path)
{
    std::vector<fs::path> folders{"/opt/homebrew/bin", "/usr/local/bin", home / ".local" / "bin"};
    // A relative entry would name a different folder for every working
    // directory; the program found is handed to agents, so only absolute
    // folders are searched.
    for (std::size_t start = 0; path && start <= path->size();) {
        const std::size_t colon = std::min(path->find(':', start), path->size());
        const fs::path folder = path->substr(start, colon - start);
        if (folder.is_absolute())
            folders.push_back(folder);
        start = colon + 1;
    }
    for (const fs::path &folder : folders)
        if (const fs::path candidate = folder / "1password-mcp"; isExecutableFile(candidate))
            return candidate;
    return std::nullopt;
}

JSONValue OnePassword::mcpServer(const fs::path &binary)
{
    return JSONValue::makeObject({{"type", "stdio"}, {"command", binary.string()}, {"args", JSONValue::makeArray()}});
}

} // namespace quorl
