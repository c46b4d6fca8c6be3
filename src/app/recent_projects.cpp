#include "app/recent_projects.h"

#include "core/decoding_error.h"
#include "core/json_value.h"
#include "core/quorl_error.h"
#include "core/state_file.h"

#include <algorithm>

namespace quorl {
namespace {

// The earlier application kept bare paths; this one keeps objects.
std::vector<RecentProject> decodeProjects(const JSONValue &list, const std::string &path)
{
    if (list.kind() != JSONValue::Kind::array)
        throw DecodingError(DecodingError::Kind::typeMismatch, path, "Expected an array but found another kind of value.");
    std::vector<RecentProject> projects;
    for (const auto &entry : list.array()) {
        if (const auto text = entry.string())
            projects.push_back({*text});
        else if (const auto path = entry["path"].string())
            projects.push_back({*path});
    }
    return projects;
}

} // namespace

bool RecentProjectStore::exists() const
{
    std::error_code error;
    return std::filesystem::exists(m_file, error);
}

std::vector<RecentProject> RecentProjectStore::read() const
{
    const auto text = readStateFile(m_file);
    if (!text)
        return {};
    const JSONValue document = JSONValue::decode(*text);
    if (!document.isObject())
        throw DecodingError(DecodingError::Kind::typeMismatch, "", "Expected an object but found another kind of value.");
    return decodeProjects(document["projects"], "projects");
}

void RecentProjectStore::write(const std::vector<RecentProject> &projects) const
{
    JSONValue::Array list;
    for (const auto &project : projects)
        list.push_back(JSONValue::makeObject({{"path", project.path}}));
    writeStateFile(m_file, prettyStateJSON(JSONValue::makeObject({{"version", 1}, {"projects", JSONValue(list)}})));
}

std::vector<RecentProject> RecentProjectStore::importEarlier(const std::filesystem::path &configFile)
{
    const auto text = readStateFile(configFile);
    if (!text)
        return {};
    const JSONValue document = JSONValue::decode(*text);
    if (!document.isObject() || document["projects"].isNull())
        return {};
    return decodeProjects(document["projects"], "projects");
}

std::vector<RecentProject> RecentProjectStore::remembering(std::vector<RecentProject> projects, const std::string &path)
{
    std::erase_if(projects, [&](const RecentProject &project) { return project.path == path; });
    projects.insert(projects.begin(), RecentProject{path});
    if (projects.size() > limit)
        projects.resize(limit);
    return projects;
}

} // namespace quorl
