#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace quorl {

class SQLiteDatabase;
class StoreSession;

// Other connections to the record's file that read the very state the
// session's own connection reads, so that several threads read the
// record's tables at once and all of them still make one consistent read.
// While it lives, each connection holds a read transaction; ending it ends
// them all and gives the others back to the session to keep for the next.
class RecordReadBeside {
public:
    // `connections` others beside the session's own. None where the record
    // has no file of its own, where the session is inside a transaction
    // (whose writes the others would not see), where the file cannot be
    // opened again, or where another connection committed while they were
    // being opened.
    static std::unique_ptr<RecordReadBeside> open(StoreSession &session, std::size_t connections = 1);
    // How many connections in all, the session's own among them, a read of
    // many tables or parts shares out: they stay open between reads, each
    // holding a cache and a map of the file, so they stay few.
    static std::size_t sharedConnections();
    ~RecordReadBeside();
    RecordReadBeside(const RecordReadBeside &) = delete;
    RecordReadBeside &operator=(const RecordReadBeside &) = delete;

    std::size_t count() const { return m_sessions.size(); }
    // Only for reads, each on one thread at a time.
    StoreSession &session(std::size_t index = 0) { return *m_sessions[index]; }

    // Runs `read(reading, part)` for every part below `parts`, each part
    // whole on one connection: the session's own and the others at once.
    // Where reads fail, the failure of the lowest part is thrown once all
    // are done, as a loop over the parts stops at it.
    void readParts(std::size_t parts, const std::function<void(StoreSession &reading, std::size_t part)> &read);
    // The same on `beside` where there is one, else every part in turn on
    // `session`, which reads alone.
    static void readParts(StoreSession &session, RecordReadBeside *beside, std::size_t parts,
                          const std::function<void(StoreSession &reading, std::size_t part)> &read);

private:
    RecordReadBeside(StoreSession &owner, std::vector<std::unique_ptr<SQLiteDatabase>> beside, bool largeRecord);

    StoreSession &m_owner;
    // Whether the pages mapped for the read are let go of at its end.
    bool m_largeRecord;
    std::vector<std::unique_ptr<SQLiteDatabase>> m_beside;
    std::vector<std::unique_ptr<StoreSession>> m_sessions;
};

} // namespace quorl
