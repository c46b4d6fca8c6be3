#!/usr/bin/env python3
"""A stand-in for the model's messages service, on 127.0.0.1 at a port of its
own choosing, which it writes to the file given first once it listens. Each
request is appended to the file given second as one JSON line ({"path",
"body"}). A streamed messages request whose conversation asks "Call note."
and holds no tool result yet is answered with a call of Quorl's note tool
with a broken argument; every other one with the text "done". It stops by
itself after three minutes."""
import http.server
import json
import os
import sys
import threading

port_file, log_path = sys.argv[1], sys.argv[2]
log_lock = threading.Lock()


def asks_for_note(request):
    texts, results = [], False
    for message in request.get("messages", []):
        content = message.get("content")
        if isinstance(content, str):
            texts.append(content)
        elif isinstance(content, list):
            for block in content:
                if block.get("type") == "text":
                    texts.append(block.get("text", ""))
                results = results or block.get("type") == "tool_result"
    return any("Call note." in text for text in texts) and not results


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *arguments):
        pass

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("content-length", 0)))
        try:
            request = json.loads(body or b"null")
        except ValueError:
            request = None
        with log_lock, open(log_path, "a") as log:
            log.write(json.dumps({"path": self.path, "body": request}) + "\n")
        if not self.path.startswith("/v1/messages?") and self.path != "/v1/messages" or not isinstance(request, dict):
            self.answer("application/json", b'{"input_tokens": 1}')
            return
        if "tools" in request and any(t.get("name") == "mcp__quorl__note" for t in request["tools"]) \
                and asks_for_note(request):
            block = {"type": "tool_use", "id": "toolu_quorl_1", "name": "mcp__quorl__note", "input": {}}
            delta = {"type": "input_json_delta", "partial_json": json.dumps({"about": 3, "text": "Hello."})}
            stop = "tool_use"
        else:
            block = {"type": "text", "text": ""}
            delta = {"type": "text_delta", "text": "done"}
            stop = "end_turn"
        events = [
            ("message_start", {"type": "message_start", "message": {
                "id": "msg_quorl", "type": "message", "role": "assistant", "model": request.get("model"),
                "content": [], "stop_reason": None, "stop_sequence": None,
                "usage": {"input_tokens": 1, "output_tokens": 1}}}),
            ("content_block_start", {"type": "content_block_start", "index": 0, "content_block": block}),
            ("content_block_delta", {"type": "content_block_delta", "index": 0, "delta": delta}),
            ("content_block_stop", {"type": "content_block_stop", "index": 0}),
            ("message_delta", {"type": "message_delta", "delta": {"stop_reason": stop, "stop_sequence": None},
                               "usage": {"output_tokens": 1}}),
            ("message_stop", {"type": "message_stop"}),
        ]
        stream = "".join(f"event: {name}\ndata: {json.dumps(data)}\n\n" for name, data in events)
        self.answer("text/event-stream", stream.encode())

    def answer(self, kind, payload):
        self.send_response(200)
        self.send_header("content-type", kind)
        self.send_header("content-length", str(len(payload)))
        self.end_headers()
        self.wfile.write(payload)


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
threading.Timer(180, lambda: os._exit(0)).start()
with open(port_file + ".part", "w") as written:
    written.write(str(server.server_address[1]))
os.rename(port_file + ".part", port_file)
server.serve_forever()
