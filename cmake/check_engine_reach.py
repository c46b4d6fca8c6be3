#!/usr/bin/env python3
"""Fails where a view, page, window or the shell reaches the engine itself.

Work a window starts through a raw engine pointer or reference keeps
nothing alive: the session stops and drops its engine when the project
closes or its record is replaced, and work that resumes after a wait then
runs in freed memory. The one way from these layers into the engine's work
is `EngineHandle` (lifecycle/engine/engine_handle.h), whose `run` holds the
engine for the work's whole length. So in these layers this fails on
  - the engine's type named for anything but one of its members or nested
    names: `LifecycleEngine *`, `LifecycleEngine &`,
    `dynamic_cast<LifecycleEngine *>`, `std::shared_ptr<LifecycleEngine>`,
    `class LifecycleEngine;` (`&LifecycleEngine::proveIsolation` and
    `LifecycleEngine::RetroStanding` pass);
  - the engine's hooks, `EngineHooks`, in any form;
  - the session's accessors of the engine, `agentTools()` and `engine()`.
Comments, strings and preprocessor lines are not read.

Run as: check_engine_reach.py <source folder> [--stamp <stamp file>]
"""
import pathlib
import re
import sys

from cxx_source_text import clean, finish, sources

# The folders whose files may reach the engine only through its handle:
# every views, pages and windows folder, the kits they are built from, the
# shell, and the sources at the top of the source folder (main.cpp).
GUARDED = re.compile(r"^(?:[^/]+/)*(?:views|pages|windows|workspace_kit|window_kit|shell)/|^[^/]+$")

FORMS = [
    (re.compile(r"\bLifecycleEngine\b(?!\s*::)"), "names the engine's type"),
    (re.compile(r"\bEngineHooks\b"), "names the engine's hooks"),
    (re.compile(r"\bagentTools\s*\("), "asks the session for its engine (agentTools())"),
    (re.compile(r"(?:\.|->)\s*engine\s*\(\s*\)"), "asks the session for its engine (engine())"),
]


def faults(root):
    found = []
    for path in sources(root):
        relative = path.relative_to(root).as_posix()
        if not GUARDED.search(relative):
            continue
        text = clean(path.read_text(encoding="utf-8"))
        for pattern, what in FORMS:
            for match in pattern.finditer(text):
                line = text.count("\n", 0, match.start()) + 1
                found.append((relative, line, what))
    found.sort()
    return [f"{root.name}/{relative}:{line}: {what}" for relative, line, what in found]


def main(arguments):
    stamp = None
    if "--stamp" in arguments:
        at = arguments.index("--stamp")
        stamp = arguments[at + 1]
        del arguments[at:at + 2]
    if len(arguments) != 1:
        sys.exit(__doc__)
    listed = ["  " + fault for fault in faults(pathlib.Path(arguments[0]))]
    return finish(listed, stamp, "Views, pages, windows and the shell start engine work only through EngineHandle "
                                 "(lifecycle/engine/engine_handle.h; see docs/architecture.md):")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
