#include "app/recent_projects.h"

#include "core/files/project_file.h"
#include "core/files/state_file.h"
#include "core/json/decoding_error.h"
#include "core/json/json_value.h"
#include "core/quorl_error.h"
#include "core/text/blank_trimming.h"
#include "project/project_colour.h"

#include <QCoreApplication>
#include <QString>
#include <QThreadPool>

#include <algorithm>
#include <set>

namespace quorl {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t settingsLimit = 1'048'576;
// Ten of the longest paths, each byte escaped, stay well within it.
constexpr std::uintmax_t listFileLimit = 1'048'576;
constexpr const char *unrecognised = "Unrecognised recent-projects format.";

std::vector<std::string> stringsOf(const JSONValue &list, const std::string &codingPath)
{
    if (list.kind() != JSONValue::Kind::array)
        throw DecodingError(list.isNull() ? DecodingError::Kind::valueNotFound : DecodingError::Kind::typeMismatch,
                            codingPath, "Expected a list of paths.");
    std::vector<std::string> texts;
    for (std::size_t index = 0; index < list.array().size(); ++index)
        texts.push_back(decodeString(list.array()[index], codingPathAppending(codingPath, std::to_string(index))));
    return texts;
}

// The application's first form: {"projects": [{"path": ...} or "...", ...]}.
std::vector<std::string> earlierFormPaths(const JSONValue &list)
{
    std::vector<std::string> texts;
    for (const auto &entry : list.array()) {
        if (const auto text = entry.string())
            texts.push_back(*text);
        else if (const auto path = entry["path"].string())
            texts.push_back(*path);
        else
            throw DecodingError(DecodingError::Kind::typeMismatch, "projects", "Expected a path.");
    }
    return texts;
}

struct Identity {
    std::optional<std::string> name;
    std::optional<std::string> projectName;
    std::optional<std::string> colour;
    std::optional<std::string> headerColor;
};

// A member that is there with another type spoils the whole file.
bool takeText(const JSONValue &document, std::string_view key, std::optional<std::string> &into)
{
    const JSONValue &value = document[key];
    if (value.isNull() && !(document.objectMembers() && document.objectMembers()->contains(std::string(key))))
        return true;
    into = value.string();
    return into.has_value();
}

std::optional<Identity> identityOf(const std::string &folder)
{
    try {
        const auto text = readProjectFile(folder, fs::path(".quorl") / "project.json", settingsLimit);
        if (!text)
            return std::nullopt;
        const JSONValue document = JSONValue::decode(*text);
        if (!document.isObject())
            return std::nullopt;
        Identity identity;
        if (!takeText(document, "name", identity.name) || !takeText(document, "projectName", identity.projectName)
            || !takeText(document, "headerColor", identity.headerColor))
            return std::nullopt;
        const auto *members = document.objectMembers();
        if (members->contains("quorl")) {
            const JSONValue &own = document["quorl"];
            if (!own.isObject() || !takeText(own, "colour", identity.colour))
                return std::nullopt;
        }
        return identity;
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<std::string> nonEmpty(const std::optional<std::string> &text)
{
    if (!text)
        return std::nullopt;
    std::string value = trimmedOfWhiteSpace(*text);
    if (value.empty())
        return std::nullopt;
    return value;
}

} // namespace

RecentProject::RecentProject(std::string path) : path(std::move(path))
{
    std::error_code error;
    available = fs::is_directory(this->path, error);
    const auto identity = identityOf(this->path);
    if (identity) {
        if (auto given = nonEmpty(identity->name))
            name = std::move(*given);
        else if (auto older = nonEmpty(identity->projectName))
            name = std::move(*older);
        colorHex = color(identity->colour);
        if (!colorHex)
            colorHex = color(identity->headerColor);
    }
    if (name.empty())
        name = fs::path(standardizedPath(this->path)).filename().string();
    if (name.empty())
        name = this->path;
}

std::optional<std::string> RecentProject::color(const std::optional<std::string> &text)
{
    if (!text)
        return std::nullopt;
    return hexColourKeepingCase(*text);
}

std::vector<RecentProject> recentProjectEntries(const std::vector<std::string> &paths)
{
    std::vector<RecentProject> entries;
    entries.reserve(paths.size());
    for (const auto &path : paths)
        entries.emplace_back(path);
    return entries;
}

std::string standardizedPath(const std::string &path)
{
    std::string text = fs::path(path).lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

bool RecentProjectStore::exists() const
{
    std::error_code error;
    return fs::exists(fs::symlink_status(m_url, error));
}

std::optional<RecentProjectStore::Stored> RecentProjectStore::read() const
{
    // The list Quorl writes is ten paths, a few kilobytes; it is read on the
    // main thread before the window shows, which a file of many megabytes
    // put there would hold back for as long as it takes to decode.
    std::error_code error;
    if (const auto size = fs::file_size(m_url, error); !error && size > listFileLimit)
        throw QuorlError(std::string(fileName) + " is larger than " + std::to_string(listFileLimit)
                         + " bytes, so it was not read.");
    const auto text = readStateFile(m_url);
    if (!text)
        return std::nullopt;
    const JSONValue document = JSONValue::decode(*text);
    if (!document.isObject())
        throw DecodingError(DecodingError::Kind::typeMismatch, "", "Expected an object but found another kind of value.");
    const JSONValue &version = document["version"];
    if (version.isNull())
        throw DecodingError(DecodingError::Kind::valueNotFound, "version", "The list has no version.");
    if (version.integer() != 1)
        throw QuorlError(unrecognised);
    const auto *members = document.objectMembers();
    if (!members->contains("paths") && document["projects"].kind() == JSONValue::Kind::array)
        return Stored{orderedPaths(earlierFormPaths(document["projects"])), true};
    return Stored{orderedPaths(stringsOf(document["paths"], "paths")), false};
}

void RecentProjectStore::write(const std::vector<std::string> &paths) const
{
    JSONValue::Array list;
    for (const auto &path : orderedPaths(paths))
        list.emplace_back(path);
    writeStateFile(m_url, JSONValue::makeObject({{"version", 1}, {"paths", JSONValue(std::move(list))}}).encode());
}

std::vector<std::string> RecentProjectStore::orderedPaths(const std::vector<std::string> &texts)
{
    std::vector<std::string> paths;
    std::set<std::string> seen;
    for (const auto &text : texts) {
        if (paths.size() == limit)
            break;
        if (text.empty() || text.front() != '/' || text.find('\0') != std::string::npos)
            continue;
        std::string path = standardizedPath(text);
        if (seen.insert(path).second)
            paths.push_back(std::move(path));
    }
    return paths;
}

std::vector<std::string> RecentProjectStore::electronPaths(const fs::path &config)
{
    const auto text = readStateFile(config);
    if (!text)
        return {};
    const JSONValue document = JSONValue::decode(*text);
    if (!document.isObject())
        throw DecodingError(DecodingError::Kind::typeMismatch, "", "Expected an object but found another kind of value.");
    if (document["recentProjects"].isNull())
        return {};
    return orderedPaths(stringsOf(document["recentProjects"], "recentProjects"));
}

struct RecentProjectsQueue::State {
    std::function<void(Outcome)> publish;
    std::deque<Prepare> pending;
    bool running = false;
    std::vector<std::function<void()>> idleWaiters;
};

RecentProjectsQueue::RecentProjectsQueue(std::function<void(Outcome)> publish) : m_state(std::make_shared<State>())
{
    m_state->publish = std::move(publish);
}

RecentProjectsQueue::~RecentProjectsQueue() = default;

void RecentProjectsQueue::add(Prepare prepare)
{
    m_state->pending.push_back(std::move(prepare));
    next(m_state);
}

void RecentProjectsQueue::whenIdle(std::function<void()> done)
{
    if (!m_state->running && m_state->pending.empty()) {
        done();
        return;
    }
    m_state->idleWaiters.push_back(std::move(done));
}

void RecentProjectsQueue::next(const std::shared_ptr<State> &state)
{
    if (state->running)
        return;
    if (state->pending.empty()) {
        for (const auto &done : std::exchange(state->idleWaiters, {}))
            done();
        return;
    }
    Job job = state->pending.front()();
    state->pending.pop_front();
    state->running = true;
    // The pool job and the posted result hold the state only weakly, so a
    // queue destroyed meanwhile, or an application that quits first, leaves
    // nothing behind.
    std::weak_ptr<State> weak = state;
    QThreadPool::globalInstance()->start([job = std::move(job), weak] {
        Outcome outcome = job();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak, outcome = std::move(outcome)]() mutable {
                const auto alive = weak.lock();
                if (!alive)
                    return;
                alive->running = false;
                alive->publish(std::move(outcome));
                next(alive);
            },
            Qt::QueuedConnection);
    });
}

} // namespace quorl
