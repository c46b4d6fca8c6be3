#pragma once

#include "core/json/json_value.h"

#include <QCoro/QCoroTask>

#include <string>
#include <vector>

namespace quorl {

class RPCConnection;

// A Codex thread as the app-server saved it: read whole, or page by page
// when the thread keeps its turns paged. Nothing of a read that fails
// half-way is ever returned.
struct CodexHistory {
    static constexpr int pageLimit = 1000;

    // Exactly as the first "thread/read" returned it (or the whole read).
    JSONValue thread;
    // Oldest first.
    std::vector<JSONValue> turns;

    bool operator==(const CodexHistory &) const = default;

    // Reads the thread `session`; throws QuorlError when a reply does not
    // add up, and a request's own error unchanged.
    static QCoro::Task<CodexHistory> read(RPCConnection &connection, std::string session);

    // Whether a turn has ended: completed, interrupted or failed.
    static bool ended(const JSONValue &turn);
    // Whether the thread is idle or not loaded and no turn still runs.
    bool settled() const;
    // The ids of the turns that have one, in order.
    std::vector<std::string> turnIDs() const;
};

} // namespace quorl
