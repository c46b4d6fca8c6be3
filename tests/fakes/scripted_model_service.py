#!/usr/bin/env python3
"""A stand-in for the two model services, playing a scenario, on 127.0.0.1.

    scripted_model_service.py SCENARIO PORT_FILE LOG_FILE

It listens at a port of its own choosing and writes it to PORT_FILE once it
listens. It answers the streamed messages API (POST /v1/messages, what the
Claude agent SDK calls) and the streamed responses API (POST /v1/responses or
/responses, what Codex calls through a model provider's base_url). Every
request is appended to LOG_FILE as one JSON line {"path", "body", "at"} (at: the
time in seconds); a step that
fails adds a line {"failure": sentence}, and the sentence goes to stderr too.

The scenario (JSON) names the roles it plays:

    {"roles": [{"role": "planner", "match": "You are the planner",
                "turns": [{"when": "Plan this", "steps": [
                    {"say": "I write the plan."},
                    {"call": "write_plan", "arguments": {...}, "expect": "Plan saved"},
                    {"say": "Done."}]}]}]}

"{cwd}" in a call's texts stands for the conversation's working folder. A call
may `remember` parts of its result ({"test": "\"test\":\"([0-9a-f-]+)\""}: a
name and a pattern whose first group is kept); "{test}" in a later call's
texts, in any conversation, stands for it. A call with `input` (a text)
calls a free-form tool of Codex (its `exec`, which runs a script) with that
text; one with `arguments` calls a function tool.

A step `refuse` (a text) answers its request with an error carrying that
text, of the step's `status` (400 when it names none), as a model service
refusing a request does; the same request sent again (the agent program
retrying it) is refused too, and a request with more in it (the turn sent
again) goes on past the step.

A step `misbehave` breaks the answer to every request that reaches it, as
a model service that fails does: "close" closes the connection before any
answer; "status" answers with the step's `status`, its `headers` (an
object), and its `body` as `content_type` (HTML when it names none);
"stall" begins the answer, one message that grows by each text said so
far in the turn, and then sends nothing more, holding the connection open;
"trickle" begins it too and then sends one more word each `every` seconds
(0.2 when it names none) for as long as the reader takes them, logging
{"trickled": count} for each and {"trickle_ended": count} once the reader is
gone; "cut" begins it too and then closes the connection in the middle of
the message; "stream" sends the step's `stream` (a text) as the event
stream and closes the connection. With `once` true it breaks only the first
request that reaches it, and every later one (the agent program retrying)
goes on past the step, as a service that failed for a moment does.

A request belongs to the first role whose `match` (a text, or a list of texts
that must all be there) is found in its system prompt (the instructions) or
its opening user text. Its turn is the one whose
`when` is found in the latest user text, else the next turn in order. The
answer is each step up to and including the next call; the tool result that
comes back is checked against the call's `expect` before the turn goes on. A
call names one of the tools the request offers, either exactly or by the name
after a prefix ("write_plan" is "mcp__quorl__write_plan" for the SDK).

A request outside the two APIs (what Codex asks of its account's services,
its streaming socket) is answered as not found, with a sentence, and logged
as {"unanswered": sentence}. Nothing is answered silently: a request no role matches, a turn the scenario
does not have, a tool the request does not offer, or a result that misses its
`expect` is answered with an error of status 400 naming the role, turn and
step. It stops by itself after the time given as QUORL_SCRIPTED_SERVICE_LIFETIME
seconds (default 600), or when the program that started it ends."""
import http.server
import itertools
import json
import os
import re
import socket
import subprocess
import sys
import threading
import time

scenario_path, port_file, log_path = sys.argv[1], sys.argv[2], sys.argv[3]
with open(scenario_path) as scenario_file:
    scenario = json.load(scenario_file)
log_lock = threading.RLock()
# A conversation is known by its role and opening text; the turns it has
# played go on from there, since neither API names the conversation.
turns_played = {}
# What steps remembered of their tool results, by name, for the steps of
# any conversation after them.
remembered = {}


def log(entry):
    # The time, in seconds, says where a slow run spent its time.
    entry = dict(entry, at=round(time.time(), 3))
    with log_lock, open(log_path, "a") as written:
        written.write(json.dumps(entry) + "\n")


class ScenarioFailure(Exception):
    pass


class ScriptedRefusal(Exception):
    """A `refuse` step: the scenario's own refusal, no failure of it."""

    def __init__(self, sentence, status):
        super().__init__(sentence)
        self.status = status


class ScriptedMisbehaviour(Exception):
    """A `misbehave` step: the service breaks its answer as the step says."""

    def __init__(self, step, texts):
        super().__init__(step["misbehave"])
        self.step, self.texts = step, texts


# The conversation each `refuse` step refused, by role, turn and step.
refused = {}
# The `misbehave` steps with `once` that broke their answer already, by
# role, turn and step.
misbehaved_once = set()


def text_of(content):
    if isinstance(content, str):
        return content
    parts = []
    for block in content or []:
        if isinstance(block, dict):
            if block.get("type") in ("text", "input_text", "output_text"):
                parts.append(block.get("text", ""))
            elif block.get("type") == "tool_result":
                parts.append(text_of(block.get("content")))
    return "\n".join(parts)


class Exchange:
    """What both APIs hold alike: the system prompt, the user texts, and the
    tool results since the latest user text."""

    def __init__(self, system, opening, latest, results, tools, conversation):
        self.system, self.opening, self.latest = system, opening, latest
        self.results, self.tools = results, tools
        # The conversation as sent, which tells a retry of the same request
        # from a new one.
        self.conversation = json.dumps(conversation, sort_keys=True)


def messages_exchange(request):
    system = request.get("system")
    system = text_of(system) if system is not None else ""
    opening, latest, results = None, "", []
    for message in request.get("messages", []):
        # The SDK tells of the working folder in a message of its own.
        if message.get("role") == "system":
            system += "\n" + text_of(message.get("content"))
        if message.get("role") != "user":
            continue
        content = message.get("content")
        blocks = [{"type": "text", "text": content}] if isinstance(content, str) else content or []
        # The SDK sends what the person wrote next in the same message as
        # the tool results before it, and adds reminders of its own as
        # texts in tags.
        texts = []
        for block in blocks:
            if block.get("type") == "tool_result":
                results.append({"id": block.get("tool_use_id"), "text": text_of(block.get("content")),
                                "error": bool(block.get("is_error"))})
            elif block.get("type") == "text" and not block.get("text", "").lstrip().startswith("<system-reminder>"):
                texts.append(block.get("text", ""))
        # Messages the person sent while the agent worked come merged into
        # one: the last text is the newest.
        if texts:
            if opening is None:
                opening = "\n".join(texts)
            latest = texts[-1]
    tools = [tool.get("name", "") for tool in request.get("tools", [])]
    return Exchange(system, opening or "", latest, results, tools, request.get("messages"))


def offered_tools(tools):
    """The names of the tools a responses request offers, those inside a
    namespace too."""
    names = []
    for tool in tools or []:
        if isinstance(tool, dict):
            if tool.get("name"):
                names.append(tool["name"])
            names += offered_tools(tool.get("tools"))
    return names


def responses_exchange(request):
    system = request.get("instructions") or ""
    opening, latest, results = None, "", []
    tools = offered_tools(request.get("tools"))
    for item in request.get("input", []):
        kind = item.get("type", "message")
        if kind == "additional_tools":
            tools += offered_tools(item.get("tools"))
        elif kind in ("function_call_output", "custom_tool_call_output"):
            output = item.get("output")
            results.append({"id": item.get("call_id"),
                            "text": output if isinstance(output, str) else json.dumps(output), "error": False})
        elif kind == "message" and item.get("role") in ("user", "developer"):
            text = text_of(item.get("content"))
            # Codex hands its own context (the folder, the shell, the
            # project's instructions) over as user messages in tags.
            if item.get("role") == "developer" or text.lstrip().startswith("<"):
                system += "\n" + text
                continue
            if opening is None:
                opening = text
            latest = text
    return Exchange(system, opening or "", latest, results, tools, request.get("input"))


def find_role(exchange):
    for role in scenario.get("roles", []):
        wanted = role["match"] if isinstance(role["match"], list) else [role["match"]]
        if all(text in exchange.system or text in exchange.opening for text in wanted):
            return role
    raise ScenarioFailure("No role of the scenario matches this request; its opening text is "
                          + json.dumps(exchange.opening[:200], ensure_ascii=False) + ".")


def find_turn(role, exchange):
    key = (role["role"], exchange.opening)
    played = turns_played.setdefault(key, [])
    # A turn whose `when` the text holds, unless it was played already for
    # another text: a later message may quote an earlier turn's words.
    for index, turn in enumerate(role["turns"]):
        if "when" in turn and turn["when"] in exchange.latest and not any(
                played_index == index and latest != exchange.latest for played_index, latest in played):
            return index
    # The latest user text opened a turn already played, when a retry or
    # the next request of the same turn comes.
    for index, latest in played:
        if latest == exchange.latest:
            return index
    index = played[-1][0] + 1 if played else 0
    if index >= len(role["turns"]):
        raise ScenarioFailure(f"{role['role']} has no turn {index + 1} in the scenario; the person wrote "
                              + json.dumps(exchange.latest[:200], ensure_ascii=False) + ".")
    return index


def tool_name(step, exchange, where):
    wanted = step["call"]
    for name in exchange.tools:
        if name == wanted or name.endswith("__" + wanted):
            return name
    raise ScenarioFailure(f"{where} calls the tool {wanted}, which the request does not offer (it offers "
                          + ", ".join(exchange.tools) + ").")


def working_folder(exchange):
    for pattern in (r"Primary working directory: (\S+)", r"<cwd>([^<]+)</cwd>"):
        found = re.search(pattern, exchange.system + "\n" + exchange.opening)
        if found:
            return found.group(1)
    return None


def in_folder(value, exchange):
    """The value with "{cwd}" in its texts replaced by the conversation's
    working folder, and "{name}" by what a step remembered as name: what
    the scenario cannot know beforehand (an environment's worktree, a
    record's id)."""
    if isinstance(value, str):
        for name, remembered_value in list(remembered.items()):
            value = value.replace("{" + name + "}", remembered_value)
        if "{cwd}" not in value:
            return value
        folder = working_folder(exchange)
        if folder is None:
            raise ScenarioFailure("A step names {cwd}, but the request names no working folder.")
        return value.replace("{cwd}", folder)
    if isinstance(value, list):
        return [in_folder(element, exchange) for element in value]
    if isinstance(value, dict):
        return {key: in_folder(element, exchange) for key, element in value.items()}
    return value


def next_answer(exchange):
    """The role and turn, the texts and the call (or None) of the answer,
    after checking the results that came back against their steps."""
    role = find_role(exchange)
    with log_lock:
        turn_index = find_turn(role, exchange)
        played = turns_played[(role["role"], exchange.opening)]
        if (turn_index, exchange.latest) not in played:
            played.append((turn_index, exchange.latest))
    steps = role["turns"][turn_index]["steps"]
    name = f"{role['role']} turn {turn_index + 1}"
    # Each call's id names its turn and step, so the results that came
    # back say how far the turn got, however the agent program orders and
    # merges the conversation it sends.
    answered = {}
    for result in exchange.results:
        parts = str(result["id"] or "").split("_")
        if len(parts) >= 4 and parts[-4] == "scripted" and parts[-3] == str(turn_index):
            answered[int(parts[-2])] = result
    for index in sorted(answered):
        if index >= len(steps) or "call" not in steps[index]:
            raise ScenarioFailure(f"{name} has no tool call at step {index + 1}, but a result for it came back.")
        expected = steps[index].get("expect")
        if expected is not None and expected not in answered[index]["text"]:
            raise ScenarioFailure(f"{name} step {index + 1} ({steps[index]['call']}) expected "
                                  + json.dumps(expected, ensure_ascii=False) + " in the tool result, which is "
                                  + json.dumps(answered[index]["text"][:400], ensure_ascii=False) + ".")
        for key, pattern in steps[index].get("remember", {}).items():
            found = re.search(pattern, answered[index]["text"])
            if not found:
                raise ScenarioFailure(f"{name} step {index + 1} ({steps[index]['call']}) found nothing to remember "
                                      f"as {key} in the tool result, which is "
                                      + json.dumps(answered[index]["text"][:400], ensure_ascii=False) + ".")
            remembered[key] = found.group(1)
    begin = max(answered) + 1 if answered else 0
    texts = []
    for index in range(begin, len(steps)):
        step = steps[index]
        if "refuse" in step:
            step_key = (role["role"], turn_index, index)
            if refused.setdefault(step_key, exchange.conversation) == exchange.conversation:
                raise ScriptedRefusal(step["refuse"], step.get("status", 400))
        elif "misbehave" in step:
            step_key = (role["role"], turn_index, index)
            with log_lock:
                passed = step_key in misbehaved_once
                if step.get("once"):
                    misbehaved_once.add(step_key)
            if not passed:
                raise ScriptedMisbehaviour(step, texts)
        elif "say" in step:
            texts.append(step["say"])
        elif "call" in step:
            where = f"{name} step {index + 1}"
            return name, texts, {"name": tool_name(step, exchange, where),
                           "arguments": in_folder(step.get("arguments", {}), exchange),
                           "input": in_folder(step.get("input"), exchange),
                           "id": f"scripted_{turn_index}_{index}_{abs(hash(exchange.opening)) % 10**8}"}
    if not texts:
        texts.append("Done.")
    return name, texts, None


# Item and response ids are unique across the whole run, as the real
# service's are: the agent programs key what they report by them.
answer_numbers = itertools.count(1)


def messages_stream(request, texts, call):
    events = [("message_start", {"type": "message_start", "message": {
        "id": f"msg_scripted_{next(answer_numbers)}", "type": "message", "role": "assistant",
        "model": request.get("model"), "content": [], "stop_reason": None, "stop_sequence": None,
        "usage": {"input_tokens": 1, "output_tokens": 1}}})]
    blocks = [({"type": "text", "text": ""}, {"type": "text_delta", "text": text}) for text in texts]
    if call:
        blocks.append(({"type": "tool_use", "id": "toolu_" + call["id"], "name": call["name"], "input": {}},
                       {"type": "input_json_delta", "partial_json": json.dumps(call["arguments"])}))
    for index, (block, delta) in enumerate(blocks):
        events += [("content_block_start", {"type": "content_block_start", "index": index, "content_block": block}),
                   ("content_block_delta", {"type": "content_block_delta", "index": index, "delta": delta}),
                   ("content_block_stop", {"type": "content_block_stop", "index": index})]
    events += [("message_delta", {"type": "message_delta",
                                  "delta": {"stop_reason": "tool_use" if call else "end_turn", "stop_sequence": None},
                                  "usage": {"output_tokens": 1}}),
               ("message_stop", {"type": "message_stop"})]
    return events


def responses_stream(request, texts, call):
    sequence = iter(range(1, 10**6))
    answer = next(answer_numbers)
    events = []

    def event(kind, **fields):
        events.append((kind, dict(type=kind, sequence_number=next(sequence), **fields)))

    response = {"id": f"resp_scripted_{answer}", "object": "response", "status": "in_progress",
                "model": request.get("model"), "output": []}
    event("response.created", response=response)
    event("response.in_progress", response=response)
    output = []
    items = [("message", text) for text in texts] + ([("call", call)] if call else [])
    for index, (kind, value) in enumerate(items):
        if kind == "message":
            item = {"type": "message", "id": f"msg_{answer}_{index}", "role": "assistant", "status": "in_progress",
                    "content": []}
            event("response.output_item.added", output_index=index, item=item)
            part = {"type": "output_text", "text": "", "annotations": []}
            event("response.content_part.added", item_id=item["id"], output_index=index, content_index=0, part=part)
            event("response.output_text.delta", item_id=item["id"], output_index=index, content_index=0, delta=value)
            event("response.output_text.done", item_id=item["id"], output_index=index, content_index=0, text=value)
            part = dict(part, text=value)
            event("response.content_part.done", item_id=item["id"], output_index=index, content_index=0, part=part)
            item = dict(item, status="completed", content=[part])
        elif value["input"] is not None:
            item = {"type": "custom_tool_call", "id": f"ctc_{answer}_{index}", "call_id": value["id"],
                    "name": value["name"], "input": "", "status": "in_progress"}
            event("response.output_item.added", output_index=index, item=item)
            event("response.custom_tool_call_input.delta", item_id=item["id"], output_index=index,
                  delta=value["input"])
            event("response.custom_tool_call_input.done", item_id=item["id"], output_index=index,
                  input=value["input"])
            item = dict(item, input=value["input"], status="completed")
        else:
            arguments = json.dumps(value["arguments"])
            item = {"type": "function_call", "id": f"fc_{answer}_{index}", "call_id": value["id"],
                    "name": value["name"], "arguments": "", "status": "in_progress"}
            event("response.output_item.added", output_index=index, item=item)
            event("response.function_call_arguments.delta", item_id=item["id"], output_index=index, delta=arguments)
            event("response.function_call_arguments.done", item_id=item["id"], output_index=index,
                  arguments=arguments)
            item = dict(item, arguments=arguments, status="completed")
        event("response.output_item.done", output_index=index, item=item)
        output.append(item)
    event("response.completed", response=dict(response, status="completed", output=output, usage={
        "input_tokens": 1, "input_tokens_details": {"cached_tokens": 0}, "output_tokens": 1,
        "output_tokens_details": {"reasoning_tokens": 0}, "total_tokens": 2}))
    return events


def begun_answer(path, request, texts):
    """The events of an answer begun and never ended: one message whose text
    grows by each of the texts in turn, and never a word more."""
    if path == "/v1/messages":
        start, block, delta = (event for event, _ in zip(messages_stream(request, ["…"], None), range(3)))
        return [start, block] + [(delta[0], dict(delta[1], delta={"type": "text_delta", "text": text}))
                                 for text in texts]
    events = responses_stream(request, ["…"], None)
    delta = next(index for index, (name, _) in enumerate(events) if name == "response.output_text.delta")
    name, data = events[delta]
    return events[:delta] + [(name, dict(data, delta=text)) for text in texts]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *arguments):
        pass

    def do_GET(self):
        log({"path": self.path, "method": "GET"})
        # Codex asks for the provider's models; an empty list leaves it with
        # the model its configuration names.
        if self.path.split("?")[0].endswith("/models"):
            self.answer(200, "application/json", json.dumps({"object": "list", "data": [], "models": []}).encode())
            return
        self.unanswered("This service answers no GET " + self.path + ".")

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("content-length", 0)))
        # Codex compresses what it sends a ChatGPT account's service.
        if self.headers.get("content-encoding") == "zstd":
            body = subprocess.run(["zstd", "-dc"], input=body, capture_output=True).stdout
        try:
            request = json.loads(body or b"null")
        except ValueError:
            request = None
        log({"path": self.path, "body": request})
        path = self.path.split("?")[0]
        if path == "/v1/messages/count_tokens":
            self.answer(200, "application/json", b'{"input_tokens": 1}')
            return
        if path not in ("/v1/messages", "/v1/responses", "/responses"):
            self.unanswered("This service has no API at " + self.path + ".")
            return
        if not isinstance(request, dict) or not request.get("stream"):
            self.refuse("This service answers only streamed requests to /v1/messages and /v1/responses, not "
                        + self.path + ".")
            return
        try:
            if path == "/v1/messages":
                turn, texts, call = next_answer(messages_exchange(request))
                events = messages_stream(request, texts, call)
            else:
                turn, texts, call = next_answer(responses_exchange(request))
                events = responses_stream(request, texts, call)
        except ScenarioFailure as failure:
            self.refuse(str(failure))
            return
        except ScriptedMisbehaviour as misbehaviour:
            log({"misbehaved": str(misbehaviour)})
            self.misbehave(request, misbehaviour.step, misbehaviour.texts)
            return
        except ScriptedRefusal as refusal:
            log({"refused": str(refusal)})
            self.refuse_with(str(refusal), refusal.status)
            return
        log({"answer": {"turn": turn, "texts": texts, "call": call and call["name"]}})
        stream = "".join(f"event: {name}\ndata: {json.dumps(data)}\n\n" for name, data in events)
        self.answer(200, "text/event-stream", stream.encode())

    def misbehave(self, request, step, texts):
        kind = step["misbehave"]
        if kind == "close":
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
            return
        if kind == "status":
            self.answer(step["status"], step.get("content_type", "text/html"), step.get("body", "").encode(),
                        step.get("headers", {}))
            return
        if kind in ("stall", "trickle", "cut"):
            # The answer begun, and never an end to it.
            events = begun_answer(self.path.split("?")[0], request, texts or ["…"])
            stream = "".join(f"event: {name}\ndata: {json.dumps(data)}\n\n" for name, data in events)
        else:
            stream = step["stream"]
        self.send_response(200)
        self.send_header("content-type", "text/event-stream")
        self.end_headers()
        self.wfile.write(stream.encode())
        self.wfile.flush()
        self.close_connection = True
        if kind == "stall":
            threading.Event().wait()
        if kind == "trickle":
            self.trickle(float(step.get("every", 0.2)))
        if kind == "cut":
            self.connection.shutdown(socket.SHUT_RDWR)

    def trickle(self, every):
        delta = {"type": "content_block_delta", "index": 0, "delta": {"type": "text_delta", "text": " more"}}
        count = 0
        try:
            while True:
                threading.Event().wait(every)
                self.wfile.write(f"event: content_block_delta\ndata: {json.dumps(delta)}\n\n".encode())
                self.wfile.flush()
                count += 1
                log({"trickled": count})
        except OSError:
            log({"trickle_ended": count})

    def refuse(self, sentence):
        log({"failure": sentence})
        print("scripted model service: " + sentence, file=sys.stderr, flush=True)
        self.refuse_with(sentence)

    def refuse_with(self, sentence, status=400):
        kind = {401: "authentication_error", 403: "permission_error"}.get(status, "invalid_request_error")
        error = {"type": "error", "error": {"type": kind, "message": sentence}}
        self.answer(status, "application/json", json.dumps(error).encode())

    # What the agent programs ask besides the model (Codex's plugins,
    # account settings and connectors, its streaming socket) is refused as
    # not found, which they take as having none: logged, but no failure of
    # the scenario.
    def unanswered(self, sentence):
        log({"unanswered": sentence})
        error = {"type": "error", "error": {"type": "not_found_error", "message": sentence}}
        self.answer(404, "application/json", json.dumps(error).encode())

    def answer(self, status, kind, payload, headers={}):
        self.send_response(status)
        for name, value in headers.items():
            self.send_header(name, value)
        self.send_header("content-type", kind)
        self.send_header("content-length", str(len(payload)))
        self.end_headers()
        self.wfile.write(payload)


def end_with_parent(parent):
    """A test that crashed leaves no service behind holding its output
    open: ctest would wait for it to the end of its lifetime."""
    while os.getppid() == parent:
        threading.Event().wait(1)
    os._exit(0)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    # An agent program killed at the end of a test drops its open
    # connection; that is no failure of the scenario.
    def handle_error(self, request, client_address):
        if not isinstance(sys.exc_info()[1], (ConnectionResetError, BrokenPipeError)):
            super().handle_error(request, client_address)


server = Server(("127.0.0.1", 0), Handler)
threading.Timer(float(os.environ.get("QUORL_SCRIPTED_SERVICE_LIFETIME", "600")), lambda: os._exit(0)).start()
threading.Thread(target=end_with_parent, args=(os.getppid(),), daemon=True).start()
with open(port_file + ".part", "w") as written:
    written.write(str(server.server_address[1]))
os.rename(port_file + ".part", port_file)
server.serve_forever()
