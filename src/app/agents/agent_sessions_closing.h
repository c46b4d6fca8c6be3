#pragma once

#include "app/conversations/runtime_list.h"

#include <memory>

namespace quorl {

class AppLog;
class RPCConnection;

// Ends the agent sessions the conversations keep open between turns, as
// their project closes: the bridge closes each Claude conversation's query,
// which ends the agent program that ran it; Codex, which runs every thread
// in its one process, lets go of each thread it loaded and of what it held
// for it. Nothing waits for the answers, and a connection that does not
// run holds no session. A later turn opens the session again from its
// saved history.
void closeAgentSessions(RPCConnection &claude, RPCConnection &codex, const RuntimeList &conversations,
                        std::shared_ptr<AppLog> log);

} // namespace quorl
