#pragma once

struct sqlite3;

namespace quorl {

// Whether the file an open connection writes to is no longer the file at
// its name: deleted, or renamed with something else or nothing put in its
// place. In write-ahead mode SQLite goes on writing to such a file without
// a word, so each change would be told done and be lost with the file.
bool databaseFileMoved(sqlite3 *connection);

} // namespace quorl
