#pragma once

namespace quorl {

// Sets the SQLite library up as every connection of the program wants it,
// before the first connection starts it; a connection opener calls it
// before opening. Later calls do nothing.
//
// SQLite counts every allocation it makes under one lock that all
// connections share, for figures nothing here reads; connections reading
// at once on several threads waited on that lock for every row.
void startSQLiteLibrary();

} // namespace quorl
