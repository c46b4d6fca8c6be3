"""What the tests of the build's source checks share: a small source tree
written from entries of (file, its lines, the numbers of the lines the check
must name), the check run over it, and the places it named."""
import pathlib
import subprocess
import sys
import tempfile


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


def assert_each_form_is_named(test, check, tree):
    """The check fails over the tree, naming exactly the lines it must, and leaves no stamp."""
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder) / "src"
        write_tree(root, tree)
        stamp = pathlib.Path(folder) / "checked"
        ran = run_check(check, root, "--stamp", str(stamp))
        test.assertEqual(ran.returncode, 1, ran.stderr)
        test.assertEqual(named_places(ran.stderr), expected_places(tree), ran.stderr)
        test.assertFalse(stamp.exists(), "a failed check leaves no stamp")


def assert_passes_without_the_named_lines(test, check, tree):
    """With every line it must name left out, the check passes and stamps."""
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder) / "src"
        write_tree(root, without_named_lines(tree))
        stamp = pathlib.Path(folder) / "checked"
        ran = run_check(check, root, "--stamp", str(stamp))
        test.assertEqual(ran.returncode, 0, ran.stderr)
        test.assertTrue(stamp.exists())
