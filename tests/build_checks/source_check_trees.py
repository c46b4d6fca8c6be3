"""What the tests of the build's source checks share: a small source tree
written from entries of (file, its lines, the numbers of the lines the check
must name), the check run over it, and the places it named."""
import pathlib
import subprocess
import sys


def write_tree(root, tree):
    for name, lines, _ in tree:
        path = root / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text("\n".join(lines) + "\n", encoding="utf-8")


def without_named_lines(tree):
    """The tree with every line the check must name left out."""
    return [(name, [line for number, line in enumerate(lines, 1) if number not in numbers], set())
            for name, lines, numbers in tree]


def run_check(check, root, *extra):
    return subprocess.run([sys.executable, str(check), str(root), *extra], capture_output=True, text=True)


def named_places(stderr):
    """The (file under src/, line) of each fault the check printed under its heading."""
    named = set()
    for line in stderr.splitlines()[1:]:
        place = line.strip().split(": ")[0]
        if not place.startswith("src/"):
            raise AssertionError(f"a fault outside src/: {line}")
        file, number = place[len("src/"):].rsplit(":", 1)
        named.add((file, int(number)))
    return named


def expected_places(tree):
    return {(name, number) for name, _, numbers in tree for number in numbers}
