#!/usr/bin/python3
"""A stand-in for git, for the limits of a caller's git runner.

What it does comes from the last argument (a diff's path):

  bytes:N    writes N bytes to standard output and succeeds
  stubborn   ignores SIGTERM, says so, and waits until it is killed
  obedient   says it is ready and waits until it is signalled

"Says so" means writing its pid to the file "ready" in the folder given
after "-C", once the signal is ignored, so a test signals it only then.
"""

import os
import signal
import sys


def ready():
    folder = sys.argv[sys.argv.index("-C") + 1]
    path = os.path.join(folder, "ready")
    with open(path + ".part", "w") as out:
        out.write(str(os.getpid()))
    os.replace(path + ".part", path)


def main():
    what = sys.argv[-1]
    if what.startswith("bytes:"):
        left = int(what[len("bytes:"):])
        block = b"x" * 65536
        while left > 0:
            part = block[:left]
            sys.stdout.buffer.write(part)
            left -= len(part)
        sys.stdout.buffer.flush()
        return 0
    if what == "stubborn":
        signal.signal(signal.SIGTERM, signal.SIG_IGN)
    ready()
    while True:
        signal.pause()


if __name__ == "__main__":
    sys.exit(main())
