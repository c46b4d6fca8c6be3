"""The scripted engine behind the fake agent back-ends.

A peer reads one JSON-RPC message per line on stdin and writes one per
line on stdout. What it does for each incoming method comes from a script,
a JSON file named by --script PATH or by the variable QUORL_FAKE_SCRIPT:

  {
    "log": "/path/received.jsonl",
    "startLog": "/path/started.json",
    "methods": {
      "<method>": <reaction> or [<reaction>, ...]
    }
  }

A list of reactions is used one per call, in order; the last one repeats.
A reaction is an object:

  before  steps run before the answer
  result  the reply's result
  error   the reply's error object
  hang    true: the request is never answered
  exit    a status: the peer exits without answering
  after   steps run after the answer

At most one of result, error, hang and exit; without any of them the
result is an empty object.

A method the script does not name gets the peer's own default reaction
(its handshake), or an error reply.

Steps:
  {"notify": method, "params": P}           sends a notification
  {"request": method, "params": P, "id": I} sends a request to the
                                            application (id optional) and
                                            waits for its answer before the
                                            next step
  {"write": text}                           writes text to stdout unchanged
  {"stderr": text}                          writes text to stderr
  {"run": [program, arg, ...], "cwd": D}    runs the command in folder D (the
                                            peer's own by default), as the
                                            agent's shell would, and waits
                                            for it; what it prints goes to
                                            stderr
  {"exit": status}                          exits at once

In any value of a reaction, a string "$params" or "$params.a.b" stands for
the incoming request's params or a member of them, "$id" for its id and
"$answer" or "$answer.a.b" for the application's last answer to a request
step of the same reaction. A path that does not resolve gives null.

Every message the peer receives is appended to the log as one JSON line
before it is acted on; the application's notifications may be scripted too
(their answer part is ignored). "startLog" receives the peer's arguments and
environment once at start.

"stubborn": {"pids": PATH} makes the peer start a long sleep in its process
group that ignores SIGTERM, and ignore SIGTERM itself and outlive the end of
its input, as an agent that holds on would; with "helperOnly": true the
peer itself still ends as usual. It writes {"pid": P, "helper": H} to PATH
once both run.
"""
import json
import os
import signal
import subprocess
import sys
import time

out = sys.stdout.buffer


def send(message):
    out.write(json.dumps(message, separators=(",", ":")).encode() + b"\n")
    out.flush()


def resolve(path, root):
    value = root
    for key in path:
        if isinstance(value, dict) and key in value:
            value = value[key]
        else:
            return None
    return value


def substitute(value, scope):
    if isinstance(value, str) and value.startswith("$"):
        head, _, rest = value[1:].partition(".")
        if head in scope:
            return resolve(rest.split(".") if rest else [], scope[head])
        return value
    if isinstance(value, list):
        return [substitute(element, scope) for element in value]
    if isinstance(value, dict):
        return {key: substitute(element, scope) for key, element in value.items()}
    return value


def exit_now(status):
    out.flush()
    sys.stderr.flush()
    os._exit(status)


class Peer:
    """`defaults` maps a method to the reaction used when the script has
    none; `unscripted` gives the error object for any other request."""

    def __init__(self, defaults, unscripted):
        self.defaults = defaults
        self.unscripted = unscripted
        self.script = {}
        self.calls = {}
        self.log = None
        self.waiting = {}
        self.next_id = 1000
        self.gate = None
        self.stubborn = None

    def load(self, argv):
        path = os.environ.get("QUORL_FAKE_SCRIPT")
        if "--script" in argv:
            path = argv[argv.index("--script") + 1]
        if path:
            with open(path, encoding="utf-8") as handle:
                self.script = json.load(handle)
        log = self.script.get("log") or os.environ.get("QUORL_FAKE_LOG")
        if log:
            self.log = open(log, "a", encoding="utf-8")
        started = self.script.get("startLog")
        if started:
            # Written aside and moved in place, so a test never reads half of it.
            with open(started + ".part", "w", encoding="utf-8") as handle:
                json.dump({"arguments": argv, "environment": dict(os.environ)}, handle)
            os.replace(started + ".part", started)
        stubborn = self.script.get("stubborn")
        if stubborn:
            # The helper inherits the ignored signal across its exec.
            signal.signal(signal.SIGTERM, signal.SIG_IGN)
            helper = subprocess.Popen(["/bin/sleep", "600"], stdin=subprocess.DEVNULL)
            self.stubborn = not stubborn.get("helperOnly", False)
            if not self.stubborn:
                signal.signal(signal.SIGTERM, signal.SIG_DFL)
            pids = stubborn["pids"]
            with open(pids + ".part", "w", encoding="utf-8") as handle:
                json.dump({"pid": os.getpid(), "helper": helper.pid}, handle)
            os.replace(pids + ".part", pids)

    def record(self, message):
        if self.log:
            self.log.write(json.dumps(message, separators=(",", ":")) + "\n")
            self.log.flush()

    def reaction(self, method):
        scripted = self.script.get("methods", {}).get(method)
        if scripted is None:
            return self.defaults.get(method)
        if isinstance(scripted, list):
            count = self.calls.get(method, 0)
            self.calls[method] = count + 1
            return scripted[min(count, len(scripted) - 1)] if scripted else None
        return scripted

    def run(self):
        for line in sys.stdin.buffer:
            if not line.strip():
                continue
            try:
                message = json.loads(line)
            except ValueError:
                self.record({"unreadable": line.decode("utf-8", "replace")})
                continue
            self.record(message)
            self.handle(message)
        while self.stubborn:
            time.sleep(60)

    def handle(self, message):
        if not isinstance(message, dict):
            return
        method = message.get("method")
        if method is None:
            runner = self.waiting.pop(json.dumps(message.get("id")), None)
            if runner:
                self.advance(runner, message)
            return
        is_request = message.get("id") is not None
        if is_request and self.gate and method not in self.gate["allowed"]:
            send({"id": message["id"], "error": self.gate["error"]})
            return
        if not is_request and self.gate and method == self.gate["opens"]:
            self.gate = None
        reaction = self.reaction(method)
        if reaction is None:
            if is_request:
                send({"id": message["id"], "error": self.unscripted(method)})
            return
        self.advance(self.perform(reaction, message, is_request), None)

    def advance(self, runner, answer):
        try:
            awaited = runner.send(answer) if answer is not None else next(runner)
        except StopIteration:
            return
        self.waiting[json.dumps(awaited)] = runner

    def perform(self, reaction, message, is_request):
        scope = {"params": message.get("params"), "id": message.get("id"), "answer": None}
        for step in reaction.get("before", []):
            answer = yield from self.step(step, scope)
            if answer is not None:
                scope["answer"] = answer
        if "exit" in reaction:
            exit_now(reaction["exit"])
        if is_request and not reaction.get("hang"):
            if "error" in reaction:
                send({"id": message["id"], "error": substitute(reaction["error"], scope)})
            else:
                send({"id": message["id"], "result": substitute(reaction.get("result", {}), scope)})
        for step in reaction.get("after", []):
            answer = yield from self.step(step, scope)
            if answer is not None:
                scope["answer"] = answer

    def step(self, step, scope):
        step = substitute(step, scope)
        if "notify" in step:
            notification = {"method": step["notify"]}
            if "params" in step:
                notification["params"] = step["params"]
            send(notification)
        elif "request" in step:
            ident = step.get("id")
            if ident is None:
                ident = self.next_id
                self.next_id += 1
            send({"id": ident, "method": step["request"], "params": step.get("params", {})})
            answer = yield ident
            return answer
        elif "write" in step:
            out.write(step["write"].encode())
            out.flush()
        elif "stderr" in step:
            sys.stderr.write(step["stderr"])
            sys.stderr.flush()
        elif "run" in step:
            subprocess.run(step["run"], cwd=step.get("cwd"), stdin=subprocess.DEVNULL,
                           stdout=sys.stderr, stderr=sys.stderr, check=False)
        elif "exit" in step:
            exit_now(step["exit"])
        return None
