#pragma once

#include <string>

namespace quorl {

class SQLiteDatabase;

namespace testing {

// A normalised description of every table: columns in order with type,
// NOT NULL, default and primary key; the sorted checks; references in
// column order; indexes by name with their columns and conditions. Quotes
// are dropped and spaces normalised, so only the definitions count.
std::string schemaDump(SQLiteDatabase &database);

} // namespace testing
} // namespace quorl
