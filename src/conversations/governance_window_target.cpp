#include "conversations/governance_window_target.h"

#include "core/json/decoding_error.h"
#include "core/json/json_value.h"
#include "core/json/state_json.h"
#include "project/ordered_json.h"
#include "record/hash_combine.h"

#include <QUrl>

namespace quorl {

namespace {

std::string governanceTargetURL(const std::filesystem::path &path)
{
    return QUrl::fromLocalFile(QString::fromStdString(path.string())).toString(QUrl::FullyEncoded).toStdString();
}

std::filesystem::path governanceTargetPath(const JSONValue &value, const std::string &key)
{
    const QUrl url(QString::fromStdString(requiredString(value, key, "")), QUrl::StrictMode);
    if (!url.isValid() || !url.isLocalFile())
        throw DecodingError(DecodingError::Kind::dataCorrupted, key, "The window's " + key + " is not a file URL.");
    return url.toLocalFile().toStdString();
}

} // namespace

OrderedJSON GovernanceWindowTarget::encoded() const
{
    std::vector<OrderedJSON::Member> members{
        {"project", OrderedJSON::string(governanceTargetURL(project))},
        {"kind", OrderedJSON::string(std::string(governanceKindRawValue(kind)))},
        {"file", OrderedJSON::string(governanceTargetURL(file))},
    };
    return OrderedJSON::object(std::move(members));
}

GovernanceWindowTarget GovernanceWindowTarget::decoded(const JSONValue &value)
{
    requireObject(value, "");
    GovernanceWindowTarget target;
    target.project = governanceTargetPath(value, "project");
    const std::string kind = requiredString(value, "kind", "");
    const std::optional<GovernanceKind> known = governanceKindFromRawValue(kind);
    if (!known)
        throw DecodingError(DecodingError::Kind::dataCorrupted, "kind",
                            "The library “" + kind + "” is neither patterns nor principles.");
    target.kind = *known;
    target.file = governanceTargetPath(value, "file");
    return target;
}

QString windowIdentity(const GovernanceWindowTarget &target)
{
    return QString::fromStdString(target.project.string()) + QLatin1Char('\n')
           + QString::fromUtf8(governanceKindRawValue(target.kind)) + QLatin1Char('\n')
           + QString::fromStdString(target.file.string());
}

} // namespace quorl

std::size_t std::hash<quorl::GovernanceWindowTarget>::operator()(const quorl::GovernanceWindowTarget &target) const
    noexcept
{
    std::size_t seed = std::hash<std::string>()(target.project.string());
    quorl::hashCombine(seed, std::hash<std::string_view>()(quorl::governanceKindRawValue(target.kind)));
    quorl::hashCombine(seed, std::hash<std::string>()(target.file.string()));
    return seed;
}
