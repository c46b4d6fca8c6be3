#pragma once

#include <cstdint>
#include <optional>

struct sqlite3;

namespace quorl {

// Whether the file an open connection writes to is no longer the file at
// its name: deleted, or renamed with something else or nothing put in its
// place. In write-ahead mode SQLite goes on writing to such a file without
// a word, so each change would be told done and be lost with the file.
bool databaseFileMoved(sqlite3 *connection);

// The file standing at the name of a connection's write-ahead log, told
// apart from any file put at that name later.
struct DatabaseJournal {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const DatabaseJournal &) const = default;
};

// The write-ahead log at its name now; none where nothing stands there or
// the connection has no file.
std::optional<DatabaseJournal> databaseJournal(sqlite3 *connection);

// Whether the write-ahead log the connection opened as `opened` no longer
// stands at its name. SQLite keeps writing to a deleted log, so every change
// it holds would be gone at the next crash; a connection opened by the name
// meanwhile finds another log there and reads past its end.
bool databaseJournalReplaced(sqlite3 *connection, const std::optional<DatabaseJournal> &opened);

// Writes every change the connection's write-ahead log holds into the
// database file and empties the log, so that a connection opened by the
// name starts one of its own. SQLite's result: busy while another program
// reads the file.
int checkpointWholly(sqlite3 *connection);

} // namespace quorl
