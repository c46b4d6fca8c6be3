#!/usr/bin/env python3
"""A stand-in agent that speaks one JSON message per line on stdin/stdout.

Each request from the application names what the agent does:
  echo         answers with the params as the result
  fail         answers with the params as the error member
  raw          writes params.text to stdout exactly as given, answers nothing
  stall        answers nothing
  exit         exits at once with params.status
  ask          sends params.request to the application as its own request;
               the application's reply comes back as the notification
               "replied" with the reply as params
  stop_reading answers, then never reads stdin again
  id           answers with the request's own id
  close_input  closes stdin, answers, and stays running
  pid          answers with the agent's process id
  helper       starts a long sleep in the agent's process group and
               answers with its process id; with params.ignore_term the
               sleep ignores SIGTERM
  environment  answers with the agent's environment
  big          writes params.bytes bytes of "x" and no line feed
  flood        never reads stdin again and sends params.count requests
               "flooded", each with params.bytes bytes of "x" as params

Flags: --ignore-term ignores SIGTERM (and outlives the end of its input);
--exit N exits with status N before reading anything; --chatter sends the
notification "chatter" every 5 ms.
"""
import json
import os
import signal
import subprocess
import sys
import threading
import time

out = sys.stdout.buffer
writing = threading.Lock()


def send(message):
    with writing:
        out.write(json.dumps(message, separators=(",", ":")).encode() + b"\n")
        out.flush()


def chatter():
    while True:
        send({"method": "chatter"})
        time.sleep(0.005)


def sleep_forever():
    while True:
        time.sleep(60)


def handle(message):
    method = message.get("method")
    if method is None:
        send({"method": "replied", "params": message})
        return
    ident = message.get("id")
    params = message.get("params")
    if method == "echo":
        send({"id": ident, "result": params})
    elif method == "fail":
        send({"id": ident, "error": params})
    elif method == "raw":
        out.write(params["text"].encode())
        out.flush()
    elif method == "stall":
        pass
    elif method == "exit":
        out.flush()
        os._exit(params["status"])
    elif method == "ask":
        send(params["request"])
    elif method == "stop_reading":
        send({"id": ident, "result": True})
        sleep_forever()
    elif method == "id":
        send({"id": ident, "result": ident})
    elif method == "close_input":
        os.close(0)
        send({"id": ident, "result": True})
        sleep_forever()
    elif method == "pid":
        send({"id": ident, "result": os.getpid()})
    elif method == "helper":
        ignore_term = bool(params and params.get("ignore_term"))
        helper = subprocess.Popen(
            ["/bin/sleep", "60"],
            preexec_fn=(lambda: signal.signal(signal.SIGTERM, signal.SIG_IGN)) if ignore_term else None)
        send({"id": ident, "result": helper.pid})
    elif method == "environment":
        send({"id": ident, "result": dict(os.environ)})
    elif method == "big":
        out.write(b"x" * params["bytes"])
        out.flush()
    elif method == "flood":
        text = "x" * params["bytes"]
        for number in range(params["count"]):
            send({"id": "flood-%d" % number, "method": "flooded", "params": text})
        sleep_forever()


def main():
    args = sys.argv[1:]
    ignore_term = "--ignore-term" in args
    if ignore_term:
        signal.signal(signal.SIGTERM, signal.SIG_IGN)
    if "--chatter" in args:
        threading.Thread(target=chatter, daemon=True).start()
    if "--exit" in args:
        os._exit(int(args[args.index("--exit") + 1]))
    for line in sys.stdin.buffer:
        if line.strip():
            handle(json.loads(line))
    if ignore_term:
        sleep_forever()


main()
