#pragma once

#include <filesystem>

namespace quorl {

// A database file of no bytes: SQLite would open it as a new, empty
// database without a word, and delete the journal beside it, which may
// still hold the database's pages, as one that cannot belong to it.
bool databaseLostItsContent(const std::filesystem::path &file);

// Moves the database file and its journals to the first free name beside
// it, "<name>.damaged", then "<name>.damaged-2" and on, and returns that
// name. Throws std::filesystem::filesystem_error when the file stays.
std::filesystem::path setDatabaseAside(const std::filesystem::path &file);

} // namespace quorl
