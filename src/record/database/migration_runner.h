#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <vector>

namespace quorl {

class SQLiteDatabase;

// Brings the record from its user_version to steps.size(), one committed
// transaction per step, so a failure leaves the record at the last
// committed version and the next open resumes there. The steps numbered in
// `foreignKeysOff` (from 1) run with enforcement off and must leave no
// dangling reference; enforcement is on again however they end. A record
// newer than the steps is refused untouched.
void runMigrations(SQLiteDatabase &database, const std::vector<std::string> &steps, const std::set<int> &foreignKeysOff);

// Throws when the record's user_version is above the number of steps this
// build knows. Only reads, so it can run before the connection writes.
void refuseNewerRecord(SQLiteDatabase &database, std::size_t stepCount);

// Throws when a database that has no schema version yet already holds
// tables: another program's file in the record's place, which the first
// step would otherwise fill with the record's tables beside its own unless
// one of their names met. Only reads, as above.
void refuseForeignDatabase(SQLiteDatabase &database);

} // namespace quorl
