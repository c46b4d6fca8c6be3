#pragma once

#include "record/record_schema.h"
#include "record/store_record.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quorl {

// A named place that releases go out to. The project's deployments form
// one list ordered by `position`; a release runs the ones it names in it.
struct Deployment : StoreRecord {
    std::string name;
    std::int64_t position;
    std::string deployCommand;
    // Nothing checks what it deploys when there is none.
    std::optional<std::string> smokeCommand;
    // Where both commands run: a relative path inside the release's
    // worktree, none the worktree itself.
    std::optional<std::string> cwd;

    Deployment(std::string name,
               std::int64_t position,
               std::string deployCommand,
               std::optional<std::string> smokeCommand = std::nullopt,
               std::optional<std::string> cwd = std::nullopt);

    bool operator==(const Deployment &) const = default;

    static const RecordSchema<Deployment> schema;
};

} // namespace quorl
