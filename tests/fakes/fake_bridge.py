#!/usr/bin/env python3
"""A scripted stand-in for the Claude bridge (see fake_peer.py for the script).

The application sends "initialize", "turn/start", "turn/interrupt",
"approval/respond", "session/read", "session/context", "account/read",
"session/fork", "session/rollback" and "account/logout"; the bridge sends
the notifications "approval/request", "approval/resolved", "session/usage",
"session/state", "session/error", "session/ended" and "session/event", and
the request "tool/call". Without a script "initialize" answers protocol
version 2 with a Claude path; every other request the script does not name
fails with code -32000, as the real bridge fails what it cannot answer.
"""
import os
import sys

# The source tree stays clean of compiled caches.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.realpath(__file__)))

from fake_peer import Peer  # noqa: E402

DEFAULTS = {
    "initialize": {"result": {"protocolVersion": 2, "claudePath": "/usr/local/bin/claude"}},
}


def unscripted(method):
    return {"code": -32000, "message": "The fake bridge has no answer for " + method + "."}


# It stands where node does, and Quorl asks node its version first.
if sys.argv[1:] == ["--version"]:
    print("v20.0.0")
    sys.exit(0)

peer = Peer(DEFAULTS, unscripted)
peer.load(sys.argv[1:])
peer.run()
