#pragma once

#include "core/processes/cancellation_token.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace quorl {

// The folder's disk use in KB; 0 when it cannot be measured, which only
// ever feeds a display. Cancellation passes through.
QCoro::Task<std::int64_t> measuredKB(std::filesystem::path folder, CancellationToken cancel = {});
// Whether free space is below a floor in whole GB; false when either is
// unknown. Safe for any floor.
bool belowDiskFloor(std::optional<std::int64_t> floorGB, std::optional<std::int64_t> freeKB);
// The clause that says the free disk is below the floor; none at or above
// it, or when either is unknown.
std::optional<std::string> diskFloorShortfall(std::optional<std::int64_t> floorGB, std::optional<std::int64_t> freeKB);

} // namespace quorl
