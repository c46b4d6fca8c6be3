#include "lifecycle/models/lifecycle_detail_target.h"

#include "core/json/decoding_error.h"
#include "core/json/state_json.h"
#include "record/hash_combine.h"

#include <QHashFunctions>

namespace quorl {

namespace {

constexpr const char *kindTexts[] = {"item", "test", "surface"};

const char *text(LifecycleDetailTarget::Kind kind)
{
    return kindTexts[static_cast<int>(kind)];
}

} // namespace

JSONValue LifecycleDetailTarget::encoded() const
{
    JSONValue value = JSONValue::makeObject({
        {"project", project},
        {"kind", text(kind)},
        {"id", uppercaseUUID(id)},
    });
    if (story)
        value.set("story", uppercaseUUID(*story));
    return value;
}

LifecycleDetailTarget LifecycleDetailTarget::decoded(const JSONValue &value)
{
    requireObject(value, "");
    LifecycleDetailTarget target;
    target.project = requiredString(value, "project", "");
    const std::string kind = requiredString(value, "kind", "");
    bool known = false;
    for (const Kind candidate : {Kind::item, Kind::test, Kind::surface}) {
        if (kind == text(candidate)) {
            target.kind = candidate;
            known = true;
        }
    }
    if (!known)
        throw DecodingError(DecodingError::Kind::dataCorrupted, "kind",
                            "The detail window's kind “" + kind + "” is not item, test or surface.");
    target.id = requiredUUID(value, "id", "");
    target.story = optionalUUID(value, "story", "");
    return target;
}

QString windowIdentity(const LifecycleDetailTarget &target)
{
    return QString::fromStdString(target.project) + QLatin1Char('\n') + QLatin1String(text(target.kind))
           + QLatin1Char('\n') + target.id.toString(QUuid::WithoutBraces);
}

} // namespace quorl

std::size_t std::hash<quorl::LifecycleDetailTarget>::operator()(const quorl::LifecycleDetailTarget &target) const
    noexcept
{
    std::size_t seed = std::hash<std::string>()(target.project);
    quorl::hashCombine(seed, std::hash<quorl::LifecycleDetailTarget::Kind>()(target.kind));
    quorl::hashCombine(seed, qHash(target.id));
    return seed;
}
