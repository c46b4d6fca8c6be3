#!/usr/bin/env python3
"""Fails where a source of src/ could draw text as markup outside the kit.

Text an agent or a file wrote is never drawn as markup: Qt takes a text that
looks like HTML for rich text where it is left to guess, and then draws an
agent's "<b>" bold and reads the file an "<img src>" names on the main thread
(a pipe holds the window, /dev/zero ends the program). So
  - every label and tooltip draws its text as written (`PlainLabels`), and
    only the kit's `drawAsOwnMarkup` makes a label draw rich text, of
    Quorl's own writing: `Qt::RichText`, `Qt::AutoText` and
    `Qt::MarkdownText` are named in src/widgets/text/ alone;
  - every alert, question and message box is a `PlainMessageBox`, which
    draws its texts as written: no other source makes a `QMessageBox` or
    calls its statics (`QMessageBox::warning` and the like), which make Qt's
    own.

Run as: check_plain_text.py <source folder> [--stamp <stamp file>]
"""
import re
import sys

from cxx_source_text import check_sources, clean

FORMATS = re.compile(r"\bQt::(?:RichText|AutoText|MarkdownText)\b")
FORMATS_MAY = ("widgets/text/own_markup.cpp", "widgets/text/plain_labels.cpp")

BOXES = re.compile(
    r"\bnew\s+QMessageBox\b"
    r"|<\s*QMessageBox\s*>\s*\("
    r"|\bpublic\s+QMessageBox\b"
    r"|\bQMessageBox\s*[({]"
    r"|\bQMessageBox\s+\w+\s*[({;]"
    r"|\b(?:Q|Plain)MessageBox::(?:warning|critical|question|information|about|aboutQt)\s*\(")
BOXES_MAY = ("platform/views/plain_message_box.h", "platform/views/plain_message_box.cpp")


def faults_in(path, root):
    relative = path.relative_to(root).as_posix()
    text = clean(path.read_text(encoding="utf-8"))
    faults = []
    checks = ((FORMATS, FORMATS_MAY, "names a text format that draws markup: make the label plain, or draw "
                                     "Quorl's own markup with drawAsOwnMarkup (widgets/text/own_markup.h)"),
              (BOXES, BOXES_MAY, "makes a message box of Qt's own, which takes a text that looks like markup "
                                 "for it: make a PlainMessageBox (platform/views/plain_message_box.h)"))
    for pattern, allowed, why in checks:
        if relative in allowed:
            continue
        for match in pattern.finditer(text):
            line = text.count("\n", 0, match.start()) + 1
            faults.append(f"{root.name}/{relative}:{line}: {match.group(0).strip()} {why}.")
    return faults


def main(argv):
    return check_sources(argv, faults_in)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
