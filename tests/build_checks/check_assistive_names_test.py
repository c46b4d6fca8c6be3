#!/usr/bin/env python3
"""The build's check that controls are named for assistive technology only
through the kit's setters, run over small source trees: each form of a call
of Qt's own setters is named with its file and line, and nothing else is."""
import pathlib
import unittest

from source_check_trees import assert_each_form_is_named, assert_passes_without_the_named_lines

CHECK = pathlib.Path(__file__).resolve().parents[2] / "cmake" / "check_assistive_names.py"

# (file, its lines, the numbers of the lines the check must name)
TREE = [
    ("conversations/views/row.cpp", [
        "m_title->setAccessibleName(title);",
        "button.setAccessibleDescription(QStringLiteral(\"Opens it\"));",
        "setAccessibleName(name);",
        "connect(this, &Row::renamed, this, &QWidget::setAccessibleName);",
        "rows[at] -> setAccessibleName ( name );",
        "setAssistiveName(*m_title, title);",
        "// setAccessibleName(name) in a comment",
        "const char *text = \"setAccessibleDescription(x)\";",
        "QString name = accessibleName();",
    ], {1, 2, 3, 4, 5}),
    ("lifecycle/pages/page.h", ["void setAccessibleNameOf(QWidget &);", "void setAccessibleName(const QString &);"],
     {2}),
    # The kit's own setters call Qt's, in their file alone.
    ("widgets/style/assistive_names.cpp", [
        "control.setAccessibleName(name);",
        "control.setAccessibleDescription(description);",
    ], set()),
    ("widgets/style/assistive_roles.cpp", ["row.setAccessibleName(name);"], {1}),
]


class CheckAssistiveNamesTest(unittest.TestCase):
    def test_each_form_is_named_with_its_file_and_line(self):
        assert_each_form_is_named(self, CHECK, TREE)

    def test_a_tree_that_names_controls_through_the_kit_passes(self):
        assert_passes_without_the_named_lines(self, CHECK, TREE)


if __name__ == "__main__":
    unittest.main()
