#!/usr/bin/env python3
"""A stand-in service: listens on 127.0.0.1 at the port given first, writes
its process id to the file given second, and leaves its parent at once, so a
setup command that starts it returns with the port already listening. It
stops on SIGTERM, or by itself after two minutes."""
import os
import signal
import socket
import sys

port, pid_file = int(sys.argv[1]), sys.argv[2]
listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(("127.0.0.1", port))
listener.listen(1)
if os.fork() > 0:
    os._exit(0)
os.setsid()
null = os.open(os.devnull, os.O_RDWR)
for stream in (0, 1, 2):
    os.dup2(null, stream)
with open(pid_file, "w", encoding="utf-8") as record:
    record.write(str(os.getpid()))
signal.alarm(120)
signal.pause()
