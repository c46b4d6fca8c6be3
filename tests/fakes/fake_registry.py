#!/usr/bin/env python3
"""A stand-in for the pattern registry's web API over HTTPS, on 127.0.0.1 at a
port of its own choosing, which it writes to the file given first once it
listens. Its certificate (registry_tls/registry.pem) is signed by the test-only
authority registry_tls/test_ca.pem, which only the tests' HTTP session trusts.

Every request is appended to the file given second as one JSON line
({"method", "target", "headers", "body"}). Answers come from the JSON file
given third, read afresh for every request so a test can change it between
calls: an object from "METHOD /path" (the path without its query) to
{"status", "headers", "body", "raw", "size", "delay"}. "body" is sent as JSON,
"raw" as it is, and "size" sends a JSON string of exactly that many bytes.
A request without an answer gets a 404. It stops by itself after three
minutes."""
import http.server
import json
import os
import ssl
import sys
import threading
import time

port_file, log_path, script_path = sys.argv[1], sys.argv[2], sys.argv[3]
here = os.path.dirname(os.path.abspath(__file__))
log_lock = threading.Lock()


def scripted_answer(method, path):
    try:
        with open(script_path, encoding="utf-8") as script:
            answers = json.load(script)
    except (OSError, ValueError):
        answers = {}
    return answers.get(method + " " + path)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length).decode("utf-8", "replace") if length else ""
        with log_lock, open(log_path, "a", encoding="utf-8") as log:
            log.write(json.dumps({"method": self.command, "target": self.path,
                                  "headers": {k.lower(): v for k, v in self.headers.items()},
                                  "body": body}) + "\n")
        answer = scripted_answer(self.command, self.path.split("?", 1)[0]) or {"status": 404, "body": {}}
        time.sleep(answer.get("delay", 0))
        if "size" in answer:
            payload = b'"' + b"a" * (answer["size"] - 2) + b'"'
        elif "raw" in answer:
            payload = answer["raw"].encode("utf-8")
        elif "body" in answer:
            payload = json.dumps(answer["body"]).encode("utf-8")
        else:
            payload = b""
        self.send_response(answer.get("status", 200))
        for name, value in answer.get("headers", {}).items():
            self.send_header(name, value)
        if answer.get("status", 200) not in (204, 304):
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(payload)))
        self.end_headers()
        if answer.get("status", 200) not in (204, 304):
            self.wfile.write(payload)

    do_GET = do_POST = do_PUT = do_DELETE = answer


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(os.path.join(here, "registry_tls", "registry.pem"),
                        os.path.join(here, "registry_tls", "registry.key"))
server.socket = context.wrap_socket(server.socket, server_side=True)
threading.Timer(180, server.shutdown).start()
with open(port_file + ".part", "w") as handle:
    handle.write(str(server.server_address[1]))
os.rename(port_file + ".part", port_file)
server.serve_forever()
