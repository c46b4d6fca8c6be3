#!/usr/bin/env python3
"""Fails where GCC 12 destroys a temporary of a co_await statement twice.

GCC 12, which builds the program people run, builds the members of an
aggregate or the copied captures of a lambda inside a statement that holds
a co_await in slots of the coroutine's frame, copies those slots bit for
bit into the object, and then destroys both: the object and the slots.
Whatever the members own is released twice, so the program frees memory or
drops a share still in use where the sanitized tests (built by Clang) pass.
A temporary made by a constructor (`QString("x")`, `T(a, b)`, a call's
returned value) is not affected, nor is a lambda that captures nothing or
only by reference, nor an aggregate of references, pointers and numbers.

So in a statement that awaits, this fails on
  - a lambda that captures by copy, whatever it copies:
        co_await runInBackground([files] { ... });
  - braces or parentheses that make an object of an aggregate type the
    project declares with a member that has a destructor:
        co_return Board{co_await load(store)};
  - braces without a type's name, whose type a script cannot see (GCC 12
    refuses an initializer list there, so they make an aggregate or pass a
    constructor's arguments; name the type of the latter):
        co_await reading({m_snapshot, m_quorlPaths}, std::move(fresh));
Make the lambda or the object in a statement of its own, then name the
task and await it:

    std::function<void()> job = [files] { ... };
    auto reading = runInBackground(std::move(job));
    co_await std::move(reading);

A name's type is known when the project declares it, so braces of a
library's aggregate (std::array) pass unseen, as do empty braces (`{}`),
which mostly make an empty container or a default argument.

Run as: check_coroutine_arguments.py <source folder> [--types <folder it includes>]... [--stamp <stamp file>]
"""
import pathlib
import re
import sys

from cxx_source_text import clean, finish, sources

# Words after which a brace opens a block, not an object.
BLOCK_WORDS = {"else", "do", "try", "mutable", "noexcept", "const", "override", "final", "constexpr",
               "consteval", "volatile", "namespace", "struct", "class", "union", "enum", "extern"}
INTERESTING = re.compile(r"[{}()\[\];]")
AWAIT = re.compile(r"\bco_(?:await|yield)\b")
# Members whose destruction does nothing.
TRIVIAL_TYPES = re.compile(
    r"^(?:const\s+)?(?:bool|char|signed char|unsigned char|short|unsigned short|int|unsigned|unsigned int|long|"
    r"unsigned long|long long|unsigned long long|float|double|std::size_t|size_t|std::ptrdiff_t|std::u?int(?:8|16|32|64)_t|"
    r"u?int(?:8|16|32|64)_t|qint64|quint64|qsizetype|pid_t|std::coroutine_handle<[^>]*>|Duration|TimePoint|"
    r"std::chrono::\w+|QUuid|std::atomic<\w+>|std::atomic_bool|std::atomic_int)$")


CLEANED = {}
RAW = {}


def raw(path):
    if path not in RAW:
        RAW[path] = path.read_text(encoding="utf-8")
    return RAW[path]


def cleaned(path):
    if path not in CLEANED:
        CLEANED[path] = clean(raw(path))
    return CLEANED[path]


def closing(text, at):
    """The offset just after the bracket that closes the one at `at`."""
    pairs = {"(": ")", "[": "]", "{": "}", "<": ">"}
    opener, closer, depth = text[at], pairs[text[at]], 0
    for end in range(at, len(text)):
        if text[end] == opener:
            depth += 1
        elif text[end] == closer:
            depth -= 1
            if depth == 0:
                return end + 1
    return len(text)


def previous_word(text, at):
    """The identifier ending just before `at` (spaces skipped), and its start."""
    k = at
    while k > 0 and text[k - 1].isspace():
        k -= 1
    start = k
    while start > 0 and (text[start - 1].isalnum() or text[start - 1] in "_:"):
        start -= 1
    while start < k and not (text[start].isalpha() or text[start] == "_"):
        start += 1
    return text[start:k], start


def last_char(text, at):
    k = at
    while k > 0 and text[k - 1].isspace():
        k -= 1
    return (text[k - 1], k - 1) if k else ("", -1)


def opening_of(text, at, opening, closing):
    """The offset of the bracket that `closing` at `at` closes (0 when none does)."""
    depth = 0
    for j in range(at, -1, -1):
        if text[j] == closing:
            depth += 1
        elif text[j] == opening:
            depth -= 1
            if depth == 0:
                return j
    return 0


def before_specifiers(text, at):
    """The offset before the lambda specifiers (`mutable`, `noexcept`...) that end at `at`."""
    while True:
        word, start = previous_word(text, at)
        if word not in ("mutable", "noexcept", "constexpr", "consteval"):
            return at
        at = start


def lambda_introducer(text, brace):
    """The offset of the `[` of the lambda whose body opens at `brace`, or None."""
    k = before_specifiers(text, brace)
    # A trailing return type: `-> QCoro::Task<void>` before the body.
    arrow = text.rfind("->", max(0, k - 200), k)
    if arrow >= 0 and re.fullmatch(r"[\w:<>,\s*&]*", text[arrow + 2:k]):
        k = before_specifiers(text, arrow)
    c, at = last_char(text, k)
    if c == ")":
        c, at = last_char(text, opening_of(text, at, "(", ")"))
    if c != "]":
        return None
    j = opening_of(text, at, "[", "]")
    before, _ = last_char(text, j)
    # A subscript follows a name or a closing bracket; an attribute is `[[`.
    if before and (before.isalnum() or before in "_)]") or text[j:j + 2] == "[[":
        return None
    return j


def opens_block(text, brace):
    if lambda_introducer(text, brace) is not None:
        return True
    c, at = last_char(text, brace)
    if c in ("", ";", "{", "}", ")", ":"):
        return True
    if c == ">":
        # `-> Type<...> {` of a function's trailing return type.
        arrow = text.rfind("->", max(0, brace - 200), brace)
        return arrow >= 0 and bool(re.fullmatch(r"[\w:<>,\s*&]*", text[arrow + 2:brace]))
    if c.isalnum() or c == "_":
        word, start = previous_word(text, brace)
        if word.split("::")[-1] in BLOCK_WORDS:
            return True
        line_start = text.rfind("\n", 0, start) + 1
        return bool(re.match(r"\s*(?:template\s*<.*>\s*)?(?:struct|class|union|enum|namespace)\b",
                             text[line_start:brace]))
    return False


def statements(text):
    """Yields (start, parts) of every statement, with the bodies of the
    lambdas inside it left out (their statements are yielded apart)."""
    stack = [[0, []]]  # per block: start of the current statement and its pieces
    piece = 0
    at = 0
    depth = [0]  # open parentheses and object braces of the current statement
    kinds = []
    while True:
        jump = INTERESTING.search(text, at)
        if not jump:
            break
        at = jump.start()
        c = text[at]
        if c == "{":
            if opens_block(text, at):
                is_lambda = lambda_introducer(text, at) is not None
                stack[-1][1].append((piece, at))
                if not is_lambda:
                    yield stack[-1][0], stack[-1][1]
                    stack[-1] = [at + 1, []]
                kinds.append(("lambda" if is_lambda else "block", depth[-1]))
                stack.append([at + 1, []])
                depth.append(0)
                piece = at + 1
            else:
                kinds.append(("object", None))
                depth[-1] += 1
            at += 1
            continue
        if c == "}":
            kind = kinds.pop() if kinds else ("block", 0)
            if kind[0] == "object":
                depth[-1] -= 1
                at += 1
                continue
            stack[-1][1].append((piece, at))
            yield stack[-1][0], stack[-1][1]
            stack.pop()
            depth.pop()
            if not stack:
                stack, depth = [[at + 1, []]], [0]
            piece = at + 1
            if kind[0] == "block":
                stack[-1] = [at + 1, []]
            at += 1
            continue
        if c in "([":
            depth[-1] += 1
        elif c in ")]":
            depth[-1] -= 1
        elif c == ";" and depth[-1] <= 0:
            stack[-1][1].append((piece, at))
            yield stack[-1][0], stack[-1][1]
            stack[-1] = [at + 1, []]
            piece = at + 1
        at += 1
    stack[-1][1].append((piece, len(text)))
    yield stack[-1][0], stack[-1][1]


def member_types(body):
    """The declared types of the data members in a class body, or None when
    the body declares a constructor (the type is then no aggregate)."""
    flat = []
    depth = 0
    for ch in body:
        if ch == "{":
            depth += 1
            flat.append(";" if depth == 1 else " ")
        elif ch == "}":
            depth -= 1
            flat.append(" ")
        else:
            flat.append(ch if depth == 0 else " ")
    types = []
    for declaration in "".join(flat).split(";"):
        declaration = re.sub(r"\b(?:public|private|protected)\s*:", " ", declaration).strip()
        if not declaration or re.match(r"(?:using|typedef|friend|static|enum|struct|class|union|template)\b",
                                       declaration):
            continue
        head = declaration.split("=")[0]
        # A member function has parentheses outside its type's template
        # arguments; `std::function<void()> save` is a member all the same.
        bare = head
        while re.search(r"<[^<>]*>", bare):
            bare = re.sub(r"<[^<>]*>", "", bare)
        if "(" in bare:
            if re.search(r"\bvirtual\b", head):
                return None
            continue
        parts = re.match(r"(.*?)([A-Za-z_]\w*)\s*(?:\[[^\]]*\])?\s*(?:\{.*)?$", head.strip(), re.S)
        if parts:
            types.append(" ".join(parts.group(1).split()))
    return types


STRUCT = re.compile(r"\bstruct\s+((?:\w+::)*(\w+))\s*(?:final\s*)?(?::(?!:)([^;{]*))?\{")


class Aggregates:
    """The project's aggregate types, looked up by name as a source sees
    them: a type its own file declares, else one a header declares."""

    def __init__(self, roots):
        self.declared = {}
        for root in roots:
            for path in sorted(pathlib.Path(root).rglob("*")):
                if path.suffix not in (".cpp", ".h"):
                    continue
                for m in STRUCT.finditer(raw(path)):
                    self.declared.setdefault(m.group(2), set()).add(path)
        self.known = {}

    def definitions(self, name, path):
        paths = self.declared.get(name, set())
        mine = [path] if path in paths else sorted(p for p in paths if p.suffix == ".h")
        for source in mine:
            text = cleaned(source)
            for m in STRUCT.finditer(text):
                if m.group(2) != name:
                    continue
                end = closing(text, m.end() - 1)
                body = text[m.end():end - 1]
                if re.search(r"(?<!~)\b" + name + r"\s*\(", body):
                    yield source, None  # a constructor: not an aggregate
                    continue
                bases = [b.strip().split()[-1] for b in m.group(3).split(",") if b.strip()] if m.group(3) else []
                members = member_types(body)
                yield source, None if members is None else members + bases

    def owns_destructible(self, name, path, seen=frozenset()):
        """Whether `name`, seen from `path`, is an aggregate with a member
        that has a destructor (None when it is no aggregate of ours)."""
        key = (name, path)
        if key in self.known:
            return self.known[key]
        if key in seen:
            return None
        seen = seen | {key}
        result = None
        for source, members in self.definitions(name, path):
            if members is None:
                continue
            result = bool(result)
            for member in members:
                member = re.sub(r"^(?:const\s+|mutable\s+|inline\s+)+", "", member)
                if member.endswith(("*", "&")) or TRIVIAL_TYPES.match(member):
                    continue
                if re.fullmatch(r"(?:\w+::)*\w+", member) and self.owns_destructible(
                        member.split("::")[-1], source, seen) is False:
                    continue
                result = True
        self.known[key] = result
        return result


def captures_by_copy(introducer):
    for capture in introducer.split(","):
        capture = capture.strip()
        if capture and capture not in ("this", "&") and not capture.startswith("&"):
            return True
    return False


def faults_in(path, root, types):
    text = cleaned(path)
    if not AWAIT.search(text):
        return
    for _, parts in statements(text):
        statement = "".join(
            text[a:b] if i == len(parts) - 1 else text[a:b] + "{}" for i, (a, b) in enumerate(parts))
        if not AWAIT.search(statement):
            continue
        offsets = []
        for a, b in parts:
            offsets.extend(range(a, b + 1))
        line = lambda index: text.count("\n", 0, offsets[min(index, len(offsets) - 1)]) + 1
        where = f"{path.relative_to(root.parent)}"
        for m in re.finditer(r"\[([^\[\]]*)\]\s*(?:\(|\{|mutable\b|->)", statement):
            before = statement[:m.start()].rstrip()
            if before and (before[-1].isalnum() or before[-1] in "_)]"):
                continue
            if captures_by_copy(m.group(1)):
                yield (f"{where}:{line(m.start())}: a lambda capturing by copy in a statement that awaits; "
                       "make it in a statement of its own, then name the task and co_await std::move(task).")
        for m in re.finditer(r"\{", statement):
            if m.start() + 1 < len(statement) and statement[m.start() + 1] == "}":
                continue  # the elided body of a lambda, or empty braces
            c = statement[:m.start()].rstrip()[-1:] if statement[:m.start()].strip() else ""
            named = None
            if c.isalnum() or c == "_":
                word, at = previous_word(statement, m.start())
                named = word.split("::")[-1]
                if not types.owns_destructible(named, path):
                    # `Type name{...}`: the type is the word before the name.
                    named = previous_word(statement, at)[0].split("::")[-1]
                if not named or not types.owns_destructible(named, path):
                    continue
            elif c not in ("(", ",", "=", "?", ":") and not statement[:m.start()].rstrip().endswith("return"):
                continue
            body = statement[m.start() + 1:closing(statement, m.start()) - 1]
            if named is None and not body.strip():
                continue
            what = f"an object of {named}, whose members have destructors," if named else "an object made of braces"
            yield (f"{where}:{line(m.start())}: {what} in a statement that awaits; make it in a statement of "
                   "its own, then name the task and co_await std::move(task).")
        for m in re.finditer(r"\b([A-Za-z_]\w*)\s*\(", statement):
            if types.owns_destructible(m.group(1), path):
                yield (f"{where}:{line(m.start())}: an object of {m.group(1)}, whose members have destructors, "
                       "in a statement that awaits; make it in a statement of its own, then name the task and "
                       "co_await std::move(task).")


def main(argv):
    stamp = argv.pop(argv.index("--stamp") + 1) if "--stamp" in argv else None
    if stamp:
        argv.remove("--stamp")
    seen = []
    while "--types" in argv:
        seen.append(pathlib.Path(argv.pop(argv.index("--types") + 1)))
        argv.remove("--types")
    root = pathlib.Path(argv[0])
    types = Aggregates([root] + seen)
    faults = []
    for path in sources(root):
        faults.extend(faults_in(path, root, types))
    return finish(faults, stamp)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
