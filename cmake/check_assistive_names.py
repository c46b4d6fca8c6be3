#!/usr/bin/env python3
"""Fails where a source of src/ names a control for assistive technology with
Qt's own setters.

Qt tells a screen reader of a new name or description at every
setAccessibleName and setAccessibleDescription, changed or not: a view that
names its rows each time it draws them (a conversation's row as its agent's
turn streams) sends the reader hundreds of changes a turn. The kit's
`setAssistiveName` and `setAssistiveDescription`
(widgets/style/assistive_names.h) tell only of a change, and are the one way
to name a control: Qt's setters are called in the kit's own file alone.

Run as: check_assistive_names.py <source folder> [--stamp <stamp file>]
"""
import re
import sys

from cxx_source_text import check_sources, clean

SETTERS = re.compile(r"\bsetAccessible(?:Name|Description)\b")
SETTERS_MAY = ("widgets/style/assistive_names.cpp",)


def faults_in(path, root):
    relative = path.relative_to(root).as_posix()
    if relative in SETTERS_MAY:
        return []
    text = clean(path.read_text(encoding="utf-8"))
    faults = []
    for match in SETTERS.finditer(text):
        line = text.count("\n", 0, match.start()) + 1
        faults.append(f"{root.name}/{relative}:{line}: {match.group(0)} tells a screen reader of a name or "
                      "description even when it has not changed: name the control with setAssistiveName or "
                      "setAssistiveDescription (widgets/style/assistive_names.h).")
    return faults


def main(argv):
    return check_sources(argv, faults_in, "Controls named for assistive technology outside the kit:")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
