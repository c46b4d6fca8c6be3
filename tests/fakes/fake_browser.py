#!/usr/bin/python3
"""A stand-in browser: appends its arguments, one JSON array a line, to the
file named by FAKE_BROWSER_RECORD, then exits."""
import json
import os
import sys

with open(os.environ["FAKE_BROWSER_RECORD"], "a", encoding="utf-8") as record:
    record.write(json.dumps(sys.argv[1:]) + "\n")
