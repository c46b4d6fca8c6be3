#include "conversations/composer/input_popout_target.h"

#include "core/json/json_value.h"
#include "core/json/state_json.h"
#include "project/ordered_json.h"
#include "record/hash_combine.h"

#include <QHashFunctions>
#include <QStringList>

namespace quorl {

OrderedJSON InputPopoutTarget::encoded() const
{
    return OrderedJSON::object(
        {{"project", OrderedJSON::string(project)}, {"input", OrderedJSON::string(uppercaseUUID(input))}});
}

InputPopoutTarget InputPopoutTarget::decoded(const JSONValue &value)
{
    requireObject(value, "");
    return {requiredString(value, "project", ""), requiredUUID(value, "input", "")};
}

QString windowIdentity(const InputPopoutTarget &target)
{
    return QStringList{QString::fromStdString(target.project), target.input.toString(QUuid::WithoutBraces)}.join(
        QLatin1Char('\n'));
}

} // namespace quorl

std::size_t std::hash<quorl::InputPopoutTarget>::operator()(const quorl::InputPopoutTarget &target) const noexcept
{
    std::size_t seed = std::hash<std::string>()(target.project);
    quorl::hashCombine(seed, qHash(target.input));
    return seed;
}
