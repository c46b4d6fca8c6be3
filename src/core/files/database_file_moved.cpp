#include "core/files/database_file_moved.h"

#include <sqlite3.h>

namespace quorl {

bool databaseFileMoved(sqlite3 *connection)
{
    int moved = 0;
    return sqlite3_file_control(connection, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved != 0;
}

} // namespace quorl
