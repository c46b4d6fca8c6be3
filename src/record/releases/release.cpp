#include "record/releases/release.h"

#include "core/quorl_error.h"
#include "record/releases/release_version.h"
#include "record/row.h"

namespace quorl {
namespace {

Columns encodeRelease(const Release &release)
{
    return {
        {"kind", sql(release.kind)},
        {"deploys", sql(release.deploys)},
        {"version", sqlText(release.version)},
        {"started_at", sqlDate(release.startedAt)},
        {"base_commit", sqlText(release.baseCommit)},
        {"environment_id", sqlUUID(release.environmentID)},
        {"agent_conversation_id", sqlUUID(release.agentConversationID)},
        {"released_at", sqlDate(release.releasedAt)},
        {"released_commit", sqlText(release.releasedCommit)},
    };
}

Release decodeRelease(const Row &row)
{
    const auto kind = row.requiredEnum<ReleaseKind>("kind");
    const auto deploys = row.requiredEnum<ReleaseDeploys>("deploys");
    auto version = row.optionalText("version");
    const auto startedAt = row.optionalDate("started_at");
    auto baseCommit = row.optionalText("base_commit");
    const auto environmentID = row.optionalUUID("environment_id");
    const auto agentConversationID = row.optionalUUID("agent_conversation_id");
    const auto releasedAt = row.optionalDate("released_at");
    auto releasedCommit = row.optionalText("released_commit");
    return row.stamped(Release(kind, deploys, std::move(version), startedAt, std::move(baseCommit), environmentID,
                               agentConversationID, releasedAt, std::move(releasedCommit)));
}

void validateRelease(const Release &release)
{
    if (release.version && !release.startedAt)
        throw QuorlError("A release is branched only once it is started.");
    if (release.releasedAt.has_value() != release.releasedCommit.has_value())
        throw QuorlError("A release's release time and commit go together.");
    if (release.version && !ReleaseVersion::parse(*release.version))
        throw QuorlError("\u2018" + *release.version + "\u2019 is not a version (major.minor.patch).");
}

} // namespace

Release::Release(ReleaseKind kind,
                 ReleaseDeploys deploys,
                 std::optional<std::string> version,
                 const std::optional<Date> &startedAt,
                 std::optional<std::string> baseCommit,
                 const std::optional<QUuid> &environmentID,
                 const std::optional<QUuid> &agentConversationID,
                 const std::optional<Date> &releasedAt,
                 std::optional<std::string> releasedCommit)
    : kind(kind),
      deploys(deploys),
      version(std::move(version)),
      startedAt(startedAt),
      baseCommit(std::move(baseCommit)),
      environmentID(environmentID),
      agentConversationID(agentConversationID),
      releasedAt(releasedAt),
      releasedCommit(std::move(releasedCommit))
{
}

std::optional<std::string> Release::branch() const
{
    if (!version)
        return std::nullopt;
    return "release/" + *version;
}

const RecordSchema<Release> Release::schema{"releases", encodeRelease, decodeRelease, validateRelease};

} // namespace quorl
