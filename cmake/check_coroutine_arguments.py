#!/usr/bin/env python3
"""Fails when a coroutine call that takes a lambda is awaited in the same
expression, as in `co_await store->perform([=](StoreSession &) { ... })`.

GCC 12, which builds the program people run, destroys such an argument
twice, so the program crashes where the sanitized tests (built by Clang)
pass; it does the same to an awaited value inside a braced initializer
(`co_return Board{co_await load(store)}`), which this check cannot tell from
a block and leaves to review. Name the call's task first, then await it:

    auto reading = store->perform([=](StoreSession &session) { ... });
    co_await std::move(reading);

Run as: check_coroutine_arguments.py <source folder> [stamp file]
"""
import pathlib
import re
import sys

AWAITED_CALL = re.compile(r"co_await\s+(?!std::move\b)[A-Za-z_][\w:.<>,\- ]*?\(")
LAMBDA = re.compile(r"\[[^\[\]]*\]\s*(?:\(|\{|mutable\b)")
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)


def awaited_calls(text):
    """Yields the offset and text of each call awaited directly."""
    for match in AWAITED_CALL.finditer(text):
        depth = 0
        for end in range(match.end() - 1, len(text)):
            if text[end] == "(":
                depth += 1
            elif text[end] == ")":
                depth -= 1
                if depth == 0:
                    yield match.start(), text[match.start():end + 1]
                    break


def main():
    root = pathlib.Path(sys.argv[1])
    faults = []
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".cpp", ".h"):
            continue
        # Comments are blanked out, keeping the line breaks so lines count right.
        text = COMMENT.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), path.read_text(encoding="utf-8"))
        for offset, call in awaited_calls(text):
            if LAMBDA.search(call):
                line = text.count("\n", 0, offset) + 1
                faults.append(f"{path.relative_to(root.parent)}:{line}: a lambda passed to a call that is awaited "
                              "at once; name the call's task first, then co_await std::move(task).")
    if faults:
        print("\n".join(faults), file=sys.stderr)
        return 1
    if len(sys.argv) > 2:
        pathlib.Path(sys.argv[2]).touch()
    return 0


if __name__ == "__main__":
    sys.exit(main())
