#pragma once

#include "core/time/date.h"
#include "record/record_schema.h"
#include "record/store_record.h"

#include <QUuid>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

// A long-running process of the project, such as a development server an
// agent started in an environment's worktree. One row per started process.
struct Service : StoreRecord {
    std::optional<QUuid> conversationID;
    std::optional<QUuid> environmentID;
    std::string name;
    std::string command;
    std::string cwd;
    // The ports it listens on, in the grammar of `portNumbers`.
    std::optional<std::string> ports;
    std::optional<std::string> url;
    std::optional<std::int64_t> pid;
    std::optional<std::string> stopCommand;
    std::optional<std::string> logPath;
    // Callers that build a service to register pass `unstamped`; the
    // registration sets the store's time.
    Date startedAt;
    std::optional<Date> stoppedAt;

    Service(const std::optional<QUuid> &conversationID,
            const std::optional<QUuid> &environmentID,
            std::string name,
            std::string command,
            std::string cwd,
            std::optional<std::string> ports,
            std::optional<std::string> url,
            std::optional<std::int64_t> pid,
            std::optional<std::string> stopCommand,
            std::optional<std::string> logPath,
            Date startedAt,
            const std::optional<Date> &stoppedAt);

    // Whether the record counts as running; whether the process is still
    // alive is the liveness watcher's business.
    bool isRunning() const { return !deletedAt && !stoppedAt; }
    std::vector<std::int64_t> portNumbers() const { return portNumbers(ports); }

    // The ports a ports text names: single ports and ranges ("3000",
    // "3000-3009", "3000–3002") separated by commas or spaces, in the order
    // given, duplicates kept. Unreadable parts are dropped, as is every
    // number outside 1 to 65535; a range spans at most 1000 ports.
    static std::vector<std::int64_t> portNumbers(const std::optional<std::string> &ports);

    bool operator==(const Service &) const = default;

    static const RecordSchema<Service> schema;
};

} // namespace quorl
