#include "core/files/database_file_moved.h"

#include <sqlite3.h>

#include <sys/stat.h>

namespace quorl {

bool databaseFileMoved(sqlite3 *connection)
{
    int moved = 0;
    return sqlite3_file_control(connection, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved != 0;
}

std::optional<DatabaseJournal> databaseJournal(sqlite3 *connection)
{
    const sqlite3_filename file = sqlite3_db_filename(connection, "main");
    if (!file || !*file)
        return std::nullopt;
    struct stat standing {};
    if (::stat(sqlite3_filename_wal(file), &standing) != 0)
        return std::nullopt;
    return DatabaseJournal{std::uint64_t(standing.st_dev), std::uint64_t(standing.st_ino)};
}

bool databaseJournalReplaced(sqlite3 *connection, const std::optional<DatabaseJournal> &opened)
{
    return opened && databaseJournal(connection) != opened;
}

int checkpointWholly(sqlite3 *connection)
{
    return sqlite3_wal_checkpoint_v2(connection, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

} // namespace quorl
