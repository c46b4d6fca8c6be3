#include "core/files/sqlite_library.h"

#include <sqlite3.h>

namespace quorl {

void startSQLiteLibrary()
{
    // Only before the library has started; refused afterwards, which
    // leaves the counting on and changes nothing else.
    static const int configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    static_cast<void>(configured);
}

} // namespace quorl
