#pragma once

#include <memory>

namespace quorl {

class SQLiteDatabase;
class StoreSession;

// A second connection to the record's file that reads the very state the
// session's own connection reads, so that two threads read the record's
// tables at once and the two still make one consistent read. While it
// lives, each connection holds a read transaction; ending it ends both and
// gives the second connection back to the session to keep for the next.
class RecordReadBeside {
public:
    // None where the record has no file of its own, where the session is
    // inside a transaction (whose writes the other connection would not
    // see), where the file cannot be opened again, or where another
    // connection committed while the two were being opened.
    static std::unique_ptr<RecordReadBeside> open(StoreSession &session);
    ~RecordReadBeside();
    RecordReadBeside(const RecordReadBeside &) = delete;
    RecordReadBeside &operator=(const RecordReadBeside &) = delete;

    // Only for reads, on one thread at a time.
    StoreSession &session() { return *m_session; }

private:
    RecordReadBeside(StoreSession &owner, std::unique_ptr<SQLiteDatabase> beside);

    StoreSession &m_owner;
    std::unique_ptr<SQLiteDatabase> m_beside;
    std::unique_ptr<StoreSession> m_session;
};

} // namespace quorl
