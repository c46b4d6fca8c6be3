#pragma once

#include "core/time/date.h"
#include "record/record_schema.h"
#include "record/store_record.h"
#include "record/vocabulary/vocabulary_work.h"

#include <QUuid>

#include <cstdint>
#include <optional>
#include <string>

namespace quorl {

// A numbered place where work runs: the project's own checkout (number 0,
// and only it), or a worktree or scratch folder made for a story, epic,
// prototype or release, with its own port block.
struct Environment : StoreRecord {
    // Stored in the column "index", a reserved word that hand-written SQL
    // must quote.
    std::int64_t index;
    EnvironmentMode mode;
    std::string path;
    std::optional<std::string> branch;
    std::optional<EnvironmentUserKind> inUseByKind;
    std::optional<QUuid> inUseByID;
    // One port, or the first and last joined by "-".
    std::optional<std::string> ports;
    std::optional<std::string> stack;
    std::optional<std::string> simulator;
    std::optional<QUuid> surfaceID;
    // Set only when its setup command succeeded.
    std::optional<Date> setupAt;
    std::optional<std::string> setupLogPath;
    std::optional<std::int64_t> diskKB;
    EnvironmentStatus status;
    std::optional<std::int64_t> diskReturnedKB;
    std::optional<Date> closedAt;

    Environment(std::int64_t index,
                EnvironmentMode mode,
                std::string path,
                std::optional<std::string> branch,
                std::optional<EnvironmentUserKind> inUseByKind,
                const std::optional<QUuid> &inUseByID,
                std::optional<std::string> ports,
                std::optional<std::string> stack,
                std::optional<std::string> simulator,
                const std::optional<QUuid> &surfaceID,
                const std::optional<Date> &setupAt,
                std::optional<std::string> setupLogPath,
                std::optional<std::int64_t> diskKB,
                EnvironmentStatus status,
                std::optional<std::int64_t> diskReturnedKB = std::nullopt,
                const std::optional<Date> &closedAt = std::nullopt);

    // A live environment holds its number; a removed or deleted one frees it.
    bool isLive() const { return !deletedAt && status != EnvironmentStatus::removed; }

    bool operator==(const Environment &) const = default;

    static const RecordSchema<Environment> schema;
};

} // namespace quorl
