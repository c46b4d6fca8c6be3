"""C++ source text with its comments, character and string literals (raw
strings first) and preprocessor directives blanked, so that the build's
source checks count no brace, bracket or word inside them. Line breaks
stay, so offsets and line numbers are those of the file."""
import re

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
