#include "lifecycle/models/work_popout_target.h"

#include "core/json/decoding_error.h"
#include "core/json/json_value.h"
#include "core/json/state_json.h"
#include "project/ordered_json.h"
#include "record/hash_combine.h"

#include <QHashFunctions>
#include <QStringList>

#include <array>
#include <string_view>

namespace quorl {

namespace {

// In the order of EpicSection::Kind.
constexpr std::array<std::string_view, 7> epicSectionKeys{"planner", "coordinator", "plan", "performance",
                                                          "retro",   "settings",    "story"};

QString workTargetIdText(const std::optional<QUuid> &id)
{
    return id ? id->toString(QUuid::WithoutBraces) : QString();
}

std::size_t workTargetUuidHash(const std::optional<QUuid> &id)
{
    return id ? qHash(*id) + 1 : 0;
}

} // namespace

OrderedJSON EpicSection::encoded() const
{
    std::vector<OrderedJSON::Member> payload;
    if (kind == Kind::story && story)
        payload.push_back({"_0", OrderedJSON::string(uppercaseUUID(*story))});
    return OrderedJSON::object(
        {{std::string(epicSectionKeys[static_cast<std::size_t>(kind)]), OrderedJSON::object(std::move(payload))}});
}

EpicSection EpicSection::decoded(const JSONValue &value, const std::string &path)
{
    requireObject(value, path);
    std::optional<std::size_t> found;
    int counted = 0;
    for (std::size_t position = 0; position < epicSectionKeys.size(); ++position) {
        const JSONValue::Object *members = value.objectMembers();
        if (members->find(std::string(epicSectionKeys[position])) == members->end())
            continue;
        ++counted;
        found = position;
    }
    if (counted != 1)
        throw DecodingError(DecodingError::Kind::typeMismatch, path, "Invalid number of keys found, expected one.");
    const std::string key(epicSectionKeys[*found]);
    const JSONValue &nested = value[key];
    const std::string nestedPath = codingPathAppending(path, key);
    requireObject(nested, nestedPath);
    const auto kind = static_cast<Kind>(*found);
    if (kind != Kind::story)
        return {kind, std::nullopt};
    return storySection(requiredUUID(nested, "_0", nestedPath));
}

OrderedJSON WorkPopoutTarget::encoded() const
{
    std::vector<OrderedJSON::Member> members{{"project", OrderedJSON::string(project)}};
    if (epic)
        members.push_back({"epic", OrderedJSON::string(uppercaseUUID(*epic))});
    if (story)
        members.push_back({"story", OrderedJSON::string(uppercaseUUID(*story))});
    if (section)
        members.push_back({"section", section->encoded()});
    if (release)
        members.push_back({"release", OrderedJSON::string(uppercaseUUID(*release))});
    return OrderedJSON::object(std::move(members));
}

WorkPopoutTarget WorkPopoutTarget::decoded(const JSONValue &value)
{
    requireObject(value, "");
    WorkPopoutTarget target;
    target.project = requiredString(value, "project", "");
    target.epic = optionalUUID(value, "epic", "");
    target.story = optionalUUID(value, "story", "");
    if (const JSONValue &section = value["section"]; !section.isNull())
        target.section = EpicSection::decoded(section, "section");
    target.release = optionalUUID(value, "release", "");
    return target;
}

QString windowIdentity(const WorkPopoutTarget &target)
{
    // Without the section: asking for an open epic at another section
    // brings its window forward instead of opening a second one.
    return QStringList{QString::fromStdString(target.project), workTargetIdText(target.epic), workTargetIdText(target.story),
                       workTargetIdText(target.release)}
        .join(QLatin1Char('\n'));
}

} // namespace quorl

std::size_t std::hash<quorl::EpicSection>::operator()(const quorl::EpicSection &section) const noexcept
{
    std::size_t seed = std::hash<int>()(static_cast<int>(section.kind));
    if (section.story)
        quorl::hashCombine(seed, qHash(*section.story));
    return seed;
}

std::size_t std::hash<quorl::WorkPopoutTarget>::operator()(const quorl::WorkPopoutTarget &target) const noexcept
{
    std::size_t seed = std::hash<std::string>()(target.project);
    quorl::hashCombine(seed, quorl::workTargetUuidHash(target.epic));
    quorl::hashCombine(seed, quorl::workTargetUuidHash(target.story));
    quorl::hashCombine(seed, quorl::workTargetUuidHash(target.release));
    return seed;
}
