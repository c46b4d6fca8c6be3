#!/usr/bin/env python3
"""A scripted stand-in for the Codex app-server (see fake_peer.py for the
script).

It accepts the arguments Codex takes ("app-server", "--stdio", "-c", ...)
and ignores them. Like the real server it refuses every request but
"initialize" until the application sends the notification "initialized";
a script with "requireInitialized": false turns that off. Without a script
"initialize" answers with a small server description; any other request
the script does not name fails with code -32601.
"""
import os
import sys

# The source tree stays clean of compiled caches.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.realpath(__file__)))

from fake_peer import Peer  # noqa: E402

DEFAULTS = {
    "initialize": {"result": {"userAgent": "fake_codex/0.1.0"}},
    "initialized": {},
}


def unscripted(method):
    return {"code": -32601, "message": "The fake Codex has no answer for " + method + "."}


peer = Peer(DEFAULTS, unscripted)
peer.load(sys.argv[1:])
if peer.script.get("requireInitialized", True):
    peer.gate = {
        "allowed": {"initialize"},
        "opens": "initialized",
        "error": {"code": -32002, "message": "Not initialized"},
    }
peer.run()
