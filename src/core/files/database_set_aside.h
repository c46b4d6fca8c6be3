#pragma once

#include <filesystem>

namespace quorl {

// A database file of no bytes: SQLite would open it as a new, empty
// database without a word, and delete the journal beside it, which may
// still hold the database's pages, as one that cannot belong to it.
bool databaseLostItsContent(const std::filesystem::path &file);

// No database file, and a journal of its name that holds something: SQLite
// would make a new, empty database and delete that journal as it deletes
// the journal of an emptied one.
bool databaseJournalLeftAlone(const std::filesystem::path &file);

// Moves the database file and its journals to the first free name beside
// it, "<name>.damaged", then "<name>.damaged-2" and on, and returns that
// name. Throws std::filesystem::filesystem_error when the file stays.
std::filesystem::path setDatabaseAside(const std::filesystem::path &file);

// Moves the journals of a database file that is not there to that same
// free name, "<name>.damaged-wal" first, and returns the journal's new
// name. Throws std::filesystem::filesystem_error when the journal stays.
std::filesystem::path setJournalAside(const std::filesystem::path &file);

} // namespace quorl
