#include "record/setup/environment.h"

#include "core/quorl_error.h"
#include "record/types/check.h"
#include "record/row.h"

namespace quorl {
namespace {

Columns encodeEnvironment(const Environment &environment)
{
    return {
        {"index", SQLValue(environment.index)},
        {"mode", sql(environment.mode)},
        {"path", SQLValue(environment.path)},
        {"branch", sqlText(environment.branch)},
        {"in_use_by_kind", sql(environment.inUseByKind)},
        {"in_use_by_id", sqlUUID(environment.inUseByID)},
        {"ports", sqlText(environment.ports)},
        {"stack", sqlText(environment.stack)},
        {"simulator", sqlText(environment.simulator)},
        {"surface_id", sqlUUID(environment.surfaceID)},
        {"setup_at", sqlDate(environment.setupAt)},
        {"setup_log_path", sqlText(environment.setupLogPath)},
        {"disk_kb", sqlInteger(environment.diskKB)},
        {"status", sql(environment.status)},
        {"disk_returned_kb", sqlInteger(environment.diskReturnedKB)},
        {"closed_at", sqlDate(environment.closedAt)},
    };
}

Environment decodeEnvironment(const Row &row)
{
    const std::int64_t index = row.integer("index");
    const auto mode = row.requiredEnum<EnvironmentMode>("mode");
    std::string path = row.text("path");
    auto branch = row.optionalText("branch");
    const auto inUseByKind = row.optionalEnum<EnvironmentUserKind>("in_use_by_kind");
    const auto inUseByID = row.optionalUUID("in_use_by_id");
    auto ports = row.optionalText("ports");
    auto stack = row.optionalText("stack");
    auto simulator = row.optionalText("simulator");
    const auto surfaceID = row.optionalUUID("surface_id");
    const auto setupAt = row.optionalDate("setup_at");
    auto setupLogPath = row.optionalText("setup_log_path");
    const auto diskKB = row.optionalInteger("disk_kb");
    const auto status = row.requiredEnum<EnvironmentStatus>("status");
    const auto diskReturnedKB = row.optionalInteger("disk_returned_kb");
    const auto closedAt = row.optionalDate("closed_at");
    return row.stamped(Environment(index, mode, std::move(path), std::move(branch), inUseByKind, inUseByID,
                                   std::move(ports), std::move(stack), std::move(simulator), surfaceID, setupAt,
                                   std::move(setupLogPath), diskKB, status, diskReturnedKB, closedAt));
}

void validateEnvironment(const Environment &environment)
{
    if (environment.index < 0)
        throw QuorlError("An environment index is not negative.");
    if ((environment.index == 0) != (environment.mode == EnvironmentMode::checkout))
        throw QuorlError("Index 0, and only index 0, is the project checkout.");
    if (environment.inUseByKind.has_value() != environment.inUseByID.has_value())
        throw QuorlError("What uses an environment needs both its kind and id.");
    Check::notBlank(environment.path, "An environment's path");
    if (environment.closedAt && environment.status != EnvironmentStatus::removed)
        throw QuorlError("An environment closes by being removed.");
}

} // namespace

Environment::Environment(std::int64_t index,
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
                         std::optional<std::int64_t> diskReturnedKB,
                         const std::optional<Date> &closedAt)
    : index(index),
      mode(mode),
      path(std::move(path)),
      branch(std::move(branch)),
      inUseByKind(inUseByKind),
      inUseByID(inUseByID),
      ports(std::move(ports)),
      stack(std::move(stack)),
      simulator(std::move(simulator)),
      surfaceID(surfaceID),
      setupAt(setupAt),
      setupLogPath(std::move(setupLogPath)),
      diskKB(diskKB),
      status(status),
      diskReturnedKB(diskReturnedKB),
      closedAt(closedAt)
{
}

const RecordSchema<Environment> Environment::schema{"environments", encodeEnvironment, decodeEnvironment, validateEnvironment};

} // namespace quorl
