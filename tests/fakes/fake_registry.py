#!/usr/bin/env python3
"""A stand-in for the pattern registry's web API over HTTPS, on 127.0.0.1 at a
port of its own choosing, which it writes to the file given first once it
listens. Its certificate (registry_tls/registry.pem) is signed by the test-only
authority registry_tls/test_ca.pem, which only the tests' HTTP session trusts.

Every request is appended to the file given second as one JSON line
({"method", "target", "headers", "body"}). Answers come from the JSON file
given third, read afresh for every request so a test can change it between
calls: an object from "METHOD /path" (the path without its query) to
{"status", "headers", "body", "raw", "size", "gzip", "delay", "expectFile",
"stall", "endless", "cut", "hangup"}. "body" is sent as JSON, "raw" as it is, and "size" sends a JSON
string of exactly that many bytes. "gzip" sends, compressed with
"Content-Encoding: gzip", a JSON string of that many bytes. "stall" sends the headers (and what the
answer has of a body) but promises one byte more, then holds the connection
for that many seconds; "endless" sends a JSON string that never closes,
without a length, until the client leaves. "cut" promises that many bytes
more than it sends and closes the connection after what it has; "hangup"
closes the connection without an answer. A request without an answer gets a
404. With "expectFile", the
request's log line tells in "fileExisted" whether that path existed when the
request arrived.

It plays the sign-in server too. GET /authorize records the challenge and
redirects to its redirect_uri with a fresh code and the state it was given.
POST /oauth/token (a JSON body) exchanges such a code only when the SHA-256 of
the code_verifier, base64url without padding, is the challenge recorded for it
(else a 400); an exchange or a refresh is answered from the script's
"POST /oauth/token" entry when there is one, else with fresh tokens. It stops
by itself after three minutes."""
import base64
import hashlib
import http.server
import json
import urllib.parse
import os
import ssl
import sys
import threading
import time
import zlib

port_file, log_path, script_path = sys.argv[1], sys.argv[2], sys.argv[3]
here = os.path.dirname(os.path.abspath(__file__))
log_lock = threading.Lock()
challenges = {}
issued = [0]


def scripted_answer(method, path):
    try:
        with open(script_path, encoding="utf-8") as script:
            answers = json.load(script)
    except (OSError, ValueError):
        answers = {}
    return answers.get(method + " " + path)


def gzipped_string(size):
    packer = zlib.compressobj(9, zlib.DEFLATED, 31)
    parts = [packer.compress(b'"')]
    chunk = b"a" * (1 << 20)
    left = size - 2
    while left > 0:
        parts.append(packer.compress(chunk[:min(left, len(chunk))]))
        left -= len(chunk)
    parts.append(packer.compress(b'"'))
    parts.append(packer.flush())
    return b"".join(parts)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length).decode("utf-8", "replace") if length else ""
        path = self.path.split("?", 1)[0]
        answer = scripted_answer(self.command, path)
        entry = {"method": self.command, "target": self.path,
                 "headers": {k.lower(): v for k, v in self.headers.items()}, "body": body}
        if answer is not None and "expectFile" in answer:
            entry["fileExisted"] = os.path.exists(answer["expectFile"])
        with log_lock, open(log_path, "a", encoding="utf-8") as log:
            log.write(json.dumps(entry) + "\n")
        if path == "/authorize" and answer is None:
            answer = self.authorize()
        elif path == "/oauth/token":
            answer = self.token(body, answer)
        answer = answer or {"status": 404, "body": {}}
        time.sleep(answer.get("delay", 0))
        if answer.get("hangup"):
            self.close_connection = True
            return
        if "size" in answer:
            payload = b'"' + b"a" * (answer["size"] - 2) + b'"'
        elif "gzip" in answer:
            payload = gzipped_string(answer["gzip"])
            self.send_response(answer.get("status", 200))
            self.send_header("Content-Encoding", "gzip")
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(payload)))
            self.end_headers()
            self.wfile.write(payload)
            return
        elif "raw" in answer:
            payload = answer["raw"].encode("utf-8")
        elif "body" in answer:
            payload = json.dumps(answer["body"]).encode("utf-8")
        else:
            payload = b""
        self.send_response(answer.get("status", 200))
        for name, value in answer.get("headers", {}).items():
            self.send_header(name, value)
        if answer.get("endless"):
            self.send_endless()
            return
        if answer.get("cut"):
            self.send_header("Content-Length", str(len(payload) + answer["cut"]))
            self.end_headers()
            self.wfile.write(payload)
            self.wfile.flush()
            self.close_connection = True
            return
        if "stall" in answer:
            self.send_header("Content-Length", str(len(payload) + 1))
            self.end_headers()
            self.wfile.write(payload)
            self.wfile.flush()
            time.sleep(answer["stall"])
            self.close_connection = True
            return
        if answer.get("status", 200) not in (204, 304):
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(payload)))
        self.end_headers()
        if answer.get("status", 200) not in (204, 304):
            self.wfile.write(payload)

    def send_endless(self):
        self.send_header("Content-Type", "application/json")
        self.send_header("Connection", "close")
        self.end_headers()
        self.close_connection = True
        chunk = b"a" * 65536
        try:
            self.wfile.write(b'"')
            while True:
                self.wfile.write(chunk)
        except OSError:
            pass

    def authorize(self):
        query = dict(urllib.parse.parse_qsl(urllib.parse.urlsplit(self.path).query))
        with log_lock:
            issued[0] += 1
            code = "code-%d" % issued[0]
            challenges[code] = query.get("code_challenge")
        target = query.get("redirect_uri", "") + "?" + urllib.parse.urlencode(
            {"code": code, "state": query.get("state", "")})
        return {"status": 302, "headers": {"Location": target}}

    def token(self, body, scripted):
        try:
            fields = json.loads(body)
        except ValueError:
            return {"status": 400, "body": {"error": "invalid_request"}}
        if fields.get("grant_type") == "authorization_code":
            verifier = fields.get("code_verifier", "").encode("ascii")
            digest = base64.urlsafe_b64encode(hashlib.sha256(verifier).digest()).rstrip(b"=").decode()
            with log_lock:
                challenge = challenges.pop(fields.get("code"), None)
            if challenge is None or challenge != digest:
                return {"status": 400, "body": {"error": "invalid_grant"}}
        if scripted is not None:
            return scripted
        with log_lock:
            issued[0] += 1
            number = issued[0]
        return {"body": {"access_token": "access-%d" % number, "refresh_token": "refresh-%d" % number,
                         "expires_in": 3600, "token_type": "Bearer"}}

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
