#pragma once

#include "core/time/date.h"
#include "record/record_schema.h"
#include "record/store_record.h"
#include "record/vocabulary/vocabulary_work.h"

#include <QUuid>

#include <optional>
#include <string>

namespace quorl {

// One release: ready epics taken from their branches to main and out to
// the deployments it names. It is started, then branched (version, base
// commit and environment), then released at a commit.
struct Release : StoreRecord {
    // Which part of the version goes up.
    ReleaseKind kind;
    ReleaseDeploys deploys;
    // "major.minor.patch", set when the release is branched.
    std::optional<std::string> version;
    std::optional<Date> startedAt;
    // The commit of main its branch was made from.
    std::optional<std::string> baseCommit;
    std::optional<QUuid> environmentID;
    std::optional<QUuid> agentConversationID;
    std::optional<Date> releasedAt;
    std::optional<std::string> releasedCommit;

    Release(ReleaseKind kind,
            ReleaseDeploys deploys,
            std::optional<std::string> version = std::nullopt,
            const std::optional<Date> &startedAt = std::nullopt,
            std::optional<std::string> baseCommit = std::nullopt,
            const std::optional<QUuid> &environmentID = std::nullopt,
            const std::optional<QUuid> &agentConversationID = std::nullopt,
            const std::optional<Date> &releasedAt = std::nullopt,
            std::optional<std::string> releasedCommit = std::nullopt);

    bool isStarted() const { return startedAt.has_value(); }
    bool isUnderWay() const { return version && !releasedAt; }
    bool isReleased() const { return releasedAt.has_value(); }
    // "release/" and the version, once it has one.
    std::optional<std::string> branch() const;

    bool operator==(const Release &) const = default;

    static const RecordSchema<Release> schema;
};

} // namespace quorl
