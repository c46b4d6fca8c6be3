#include "app/agents/codex_history.h"

#include "app/agents/codex_requests.h"
#include "core/quorl_error.h"
#include "core/rpc/rpc_connection.h"

#include <set>

namespace quorl {
namespace {

QCoro::Task<std::vector<JSONValue>> readPages(RPCConnection &connection, const std::string &session)
{
    std::vector<JSONValue> turns;
    std::set<std::string> seenTurns;
    std::set<std::string> seenCursors;
    std::optional<std::string> cursor;
    for (int pages = 0;; ++pages) {
        const JSONValue page = co_await sendRequest(connection, CodexRequests::turnsList(session, cursor));
        const JSONValue::Object *members = page.objectMembers();
        if (!members || members->empty() || !members->count("nextCursor")
            || page["data"].kind() != JSONValue::Kind::array)
            throw QuorlError("Codex returned an incomplete history page.");
        for (const JSONValue &turn : page["data"].array()) {
            const auto id = turn["id"].string();
            if (!id || id->empty() || !seenTurns.insert(*id).second || turn["itemsView"].string() != "full"
                || turn["items"].kind() != JSONValue::Kind::array)
                throw QuorlError("Codex history changed or was incomplete while loading. Reload it before changing history.");
            turns.push_back(turn);
        }
        if (page["nextCursor"].isNull())
            co_return turns;
        cursor = page["nextCursor"].string();
        if (!cursor || cursor->empty() || !seenCursors.insert(*cursor).second)
            throw QuorlError("Codex returned an invalid history cursor.");
        if (pages == CodexHistory::pageLimit - 1)
            throw QuorlError("Codex history exceeded the page limit. No partial history was applied.");
    }
}

} // namespace

QCoro::Task<CodexHistory> CodexHistory::read(RPCConnection &connection, std::string session)
{
    const JSONValue first = co_await sendRequest(connection, CodexRequests::threadRead(session, false));
    const auto firstID = first["thread"]["id"].string();
    if (firstID && *firstID != session)
        throw QuorlError("Codex returned history for a different conversation.");
    if (first["thread"]["historyMode"].string() == "paginated") {
        // Awaited apart from the result's braces: g++ 12 frees temporaries
        // of an initializer that holds a co_await too early.
        std::vector<JSONValue> turns = co_await readPages(connection, session);
        co_return CodexHistory{first["thread"], std::move(turns)};
    }

    const JSONValue whole = co_await sendRequest(connection, CodexRequests::threadRead(session, true));
    const auto wholeID = whole["thread"]["id"].string();
    if (whole["thread"]["turns"].kind() != JSONValue::Kind::array || (wholeID && *wholeID != session))
        throw QuorlError("Codex returned an incomplete history response.");
    co_return CodexHistory{whole["thread"], whole["thread"]["turns"].array()};
}

bool CodexHistory::ended(const JSONValue &turn)
{
    const std::string status = turn["status"].string().value_or("");
    return status == "completed" || status == "interrupted" || status == "failed";
}

bool CodexHistory::settled() const
{
    const std::string status = thread["status"]["type"].string().value_or("");
    if (status != "idle" && status != "notLoaded")
        return false;
    for (const JSONValue &turn : turns)
        if (!ended(turn))
            return false;
    return true;
}

std::vector<std::string> CodexHistory::turnIDs() const
{
    std::vector<std::string> ids;
    for (const JSONValue &turn : turns)
        if (const auto id = turn["id"].string())
            ids.push_back(*id);
    return ids;
}

} // namespace quorl
