#!/usr/bin/env python3
"""Fails when two sources of one target define file-local functions of the
same name.

A target's sources are compiled in batches, one translation unit each, so
the anonymous namespaces of a batch's sources are one namespace. Two
file-local helpers of one name then overload each other: a call meant for
one may silently bind to the other, whose parameters happen to fit better
(`question("Which one?")` taking another test's `question(const char *id)`
instead of its own `question(JSONValue)`). No compiler reports that, and
which sources share a batch changes as sources are added, so every
file-local function of a target needs a name no other source of it uses.

Run as: check_file_local_names.py <the target's folder of batches> <stamp> <header types>
   or: check_file_local_names.py --header-types <project folder> <header types>
"""
import collections
import pathlib
import re
import sys

from cxx_source_text import clean

IDENTIFIER = re.compile(r"[A-Za-z_]\w*")
MACRO = re.compile(r"[A-Z][A-Z0-9_]*")
INCLUDED = re.compile(r'^#include "([^"]+)"', re.M)
NOT_FUNCTION_NAMES = {
    "if", "for", "while", "switch", "return", "sizeof", "decltype", "alignas",
    "noexcept", "operator", "static_assert", "requires", "throw", "delete",
    "new", "co_await", "co_return", "co_yield", "alignof", "typeid",
}
TYPE_HEAD = re.compile(r"^(?:template\s*<.*>\s*)?(?:struct|class|union|enum|using|typedef|namespace)\b", re.S)


def strip_template_heads(text):
    """Drops leading `template <...>` clauses, whose angle brackets nest."""
    while True:
        head = re.match(r"\s*template\s*<", text)
        if not head:
            return text
        depth, at = 1, head.end()
        while at < len(text) and depth:
            depth += {"<": 1, ">": -1}.get(text[at], 0)
            at += 1
        text = text[at:]


def function_name(declaration):
    """The name a namespace-scope declaration defines as a function, if it
    is one: the identifier just before its first parenthesis, when the
    declaration is not a type, alias or variable initialised by a call."""
    declaration = strip_template_heads(declaration).strip()
    if not declaration or TYPE_HEAD.match(declaration):
        return None
    paren, depth = -1, 0
    for at, char in enumerate(declaration):
        if char == "<":
            depth += 1
        elif char == ">" and depth:
            depth -= 1
        elif char == "(" and not depth:
            paren = at
            break
    if paren < 0:
        return None
    before = declaration[:paren]
    if "=" in before or "{" in before:
        return None
    names = IDENTIFIER.findall(before)
    # Upper-case names are macros, a test's among them.
    if not names or names[-1] in NOT_FUNCTION_NAMES or MACRO.fullmatch(names[-1]):
        return None
    # A name qualified by a class or namespace defines that scope's member.
    if before.rstrip().endswith("::") or re.search(r"::\s*~?\s*" + names[-1] + r"\s*$", before):
        return None
    # `Type name(arguments);` with only a type before it reads as a variable
    # as often as a declaration; a definition has its body next.
    return names[-1]


TYPE_NAME = re.compile(r"^(?:template\s*<.*>\s*)?(?:(?:struct|class|union|enum(?:\s+class|\s+struct)?)\s+(?:\[\[[^\]]*\]\]\s*)?(\w+)|using\s+(\w+)\s*=)", re.S)


def type_name(declaration):
    """The name a namespace-scope declaration gives a type, if it does."""
    match = TYPE_NAME.match(strip_template_heads(declaration).strip())
    return match and (match.group(1) or match.group(2))


def namespace_scope_names(text):
    """The functions and types the source declares at namespace scope, as
    (name, kind, file-local) triples: kind is "function" or "type", and
    file-local says the name is in an anonymous namespace or `static`."""
    text = clean(text)
    names = set()
    scopes = []  # 'anonymous', 'named' or 'block' for each open brace
    start = 0
    at = 0
    while at < len(text):
        char = text[at]
        if char in "{;}":
            at_namespace_scope = all(scope != "block" for scope in scopes)
            declaration = text[start:at]
            if char == "{":
                head = declaration.strip()
                if at_namespace_scope and re.search(r"(?:^|\s)namespace\s*$", head):
                    scopes.append("anonymous")
                elif at_namespace_scope and re.search(r"(?:^|\s)namespace\s+[\w:]+\s*$", head):
                    scopes.append("named")
                elif at_namespace_scope and re.search(r'extern\s*$', head):
                    scopes.append("named")
                else:
                    if at_namespace_scope:
                        anonymous = "anonymous" in scopes
                        local = anonymous or bool(re.match(r"\s*(?:template\s*<.*?>\s*)?static\b", declaration, re.S))
                        named_type = type_name(declaration)
                        if named_type:
                            names.add((named_type, "type", anonymous))
                        else:
                            name = function_name(declaration)
                            if name:
                                names.add((name, "function", local))
                    scopes.append("block")
                    # Skip the body in one step: it may hold braces of its own.
                    depth = 1
                    at += 1
                    while at < len(text) and depth:
                        depth += {"{": 1, "}": -1}.get(text[at], 0)
                        at += 1
                    scopes.pop()
                    start = at
                    continue
            elif char == "}":
                if scopes:
                    scopes.pop()
            elif all(scope != "block" for scope in scopes) and "anonymous" in scopes:
                alias = re.match(r"\s*using\s+(\w+)\s*=", declaration)
                if alias:
                    names.add((alias.group(1), "type", True))
            start = at + 1
        at += 1
    return names


def batched_sources(unity_folder):
    """The sources the target's batches include. A build folder keeps the
    batches of an earlier configuration beside the current ones, so each
    source counts once, and one no longer there not at all."""
    sources = {}
    for batch in sorted(unity_folder.glob("unity_*_cxx.cxx")):
        for path in INCLUDED.findall(batch.read_text()):
            if pathlib.Path(path).is_file():
                sources.setdefault(path, pathlib.Path(path))
    return list(sources.values())


def write_header_types(root, listing):
    """Lists every type the project's headers declare at namespace scope,
    a line of name and header each, read once for all targets' checks."""
    types = {}
    for folder in ("src", "tests"):
        for header in sorted((root / folder).rglob("*.h")):
            for name, kind, _ in namespace_scope_names(header.read_text(encoding="utf-8")):
                if kind == "type":
                    types.setdefault(name, header)
    listing.write_text("".join(f"{name} {header}\n" for name, header in sorted(types.items())))


def read_header_types(listing):
    return dict(line.split(" ", 1) for line in listing.read_text().splitlines())


def main():
    if sys.argv[1] == "--header-types":
        write_header_types(pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[3]))
        return 0
    unity_folder = pathlib.Path(sys.argv[1])
    owners = collections.defaultdict(list)
    local_types = collections.defaultdict(list)
    for source in batched_sources(unity_folder):
        for name, kind, local in namespace_scope_names(source.read_text(encoding="utf-8")):
            # Two file-local types of one name in a batch are a redefinition
            # the compiler reports (or, for aliases of one type, harmless);
            # two functions overload each other silently.
            if local and kind == "function":
                owners[name].append(source)
            elif local:
                local_types[name].append(source)
    problems = []
    for name, files in sorted(owners.items()):
        if len(files) > 1:
            problems.append(f"file-local function `{name}` is defined in more than one source: "
                            + ", ".join(str(path) for path in files))
    shared = read_header_types(pathlib.Path(sys.argv[3]))
    for name, files in sorted(local_types.items()):
        if name in shared:
            problems.append(f"file-local type `{name}` in {', '.join(str(path) for path in files)} hides the "
                            f"type of that name in {shared[name]} from the other sources of its batch")
    if problems:
        target = unity_folder.parent.name.removesuffix(".dir")
        for problem in problems:
            print(f"{target}: {problem}", file=sys.stderr)
        print("A target's sources are compiled in batches whose anonymous namespaces are one, so a file-local "
              "name meets every other source's: give each helper and file-local type a name of its own.",
              file=sys.stderr)
        return 1
    pathlib.Path(sys.argv[2]).write_text("checked\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
