"""C++ source text with its comments, character and string literals (raw
strings first) and preprocessor directives blanked, so that the build's
source checks count no brace, bracket or word inside them. Line breaks
stay, so offsets and line numbers are those of the file. Also what the
checks share around it: the sources they read and how they end."""
import pathlib
import re
import sys

LEXEMES = re.compile(
    r'R"(?P<delim>[^(\s]{0,16})\(.*?\)(?P=delim)"'
    r"|//[^\n]*|/\*.*?\*/"
    r'|"(?:\\.|[^"\\\n])*"'
    r"|'(?:\\.|[^'\\\n])*'",
    re.S)
PREPROCESSOR = re.compile(r"^[ \t]*#(?:[^\n]*\\\n)*[^\n]*", re.M)


def blank(match):
    return re.sub(r"[^\n]", " ", match.group(0))


def clean(text):
    return PREPROCESSOR.sub(blank, LEXEMES.sub(blank, text))


def sources(root):
    """The C++ sources and headers under `root`, in path order."""
    return [path for path in sorted(root.rglob("*")) if path.suffix in (".cpp", ".h") and path.is_file()]


def finish(faults, stamp, heading=None):
    """Prints the faults, under the heading, and answers 1; answers 0 and
    touches the stamp, when one is given, without any."""
    if faults:
        print("\n".join(([heading] if heading else []) + faults), file=sys.stderr)
        return 1
    if stamp:
        pathlib.Path(stamp).touch()
    return 0


def check_sources(argv, faults_in, heading=None):
    """Runs a check over the sources of the folder `argv` names, followed by
    `--stamp <file>` where the build gives one: `faults_in(path, root)` tells
    the faults of each source, and the check ends as `finish` does."""
    stamp = argv.pop(argv.index("--stamp") + 1) if "--stamp" in argv else None
    if stamp:
        argv.remove("--stamp")
    root = pathlib.Path(argv[0])
    faults = []
    for path in sources(root):
        faults.extend(faults_in(path, root))
    return finish(faults, stamp, heading)
