#pragma once

#include <filesystem>
#include <memory>

namespace quorl {
class SQLiteDatabase;
}

namespace quorl::testing {

// A copy of a record built by the ladder's first `version` steps.
std::unique_ptr<SQLiteDatabase> recordAtVersion(const std::filesystem::path &url, int version);
// Puts a copy of a record the ladder has already brought to the current
// version at `url`, unless a record is there already, so tests need not run
// the whole ladder each time.
void placeCurrentRecord(const std::filesystem::path &url);

} // namespace quorl::testing
