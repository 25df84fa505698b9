#!/usr/bin/python3
"""Stand-in web services: one HTTP/1.0 server on a loopback port that answers as
the translation, talk robot, speech and update services do.

One request per connection: read the request, answer, close. Every request is
recorded as one JSON object per line. Each endpoint can be told to misbehave:

  close    close without a reply        hang     accept and never answer
  garbage  binary bytes, then close     big      2 MB of text, then close
  cut      a reply cut mid-header       error    the usual body under a 503 status
  stall    the first half of the usual reply, then silence (held like hang)

Usage: web_services.py [--port 0] [--log FILE] [--misbehave ENDPOINT=MODE[:TIMES]]...
Prints "READY <port>" once it listens. See README.md beside this file.
"""

import argparse
import json
import os
import random
import socket
import socketserver
import sys
import threading
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import phrasebook  # noqa: E402
import services  # noqa: E402
import speech  # noqa: E402

MODES = ("normal", "close", "hang", "garbage", "big", "cut", "error", "stall")
MAX_HEAD = 1 << 20
BIG_SIZE = 2 * 1024 * 1024


class Request:
    def __init__(self, method, target, version, headers, body, peer):
        self.method, self.target, self.version = method, target, version
        self.headers, self.body, self.peer = headers, body, peer
        parsed = urllib.parse.urlsplit(target)
        # Proxies get absolute URLs; services usually get the path alone.
        self.path = parsed.path if target.startswith("http://") else target.split("?", 1)[0]
        self.raw_query = parsed.query if target.startswith("http://") else (
            target.split("?", 1)[1] if "?" in target else "")
        self.query = self._pairs(self.raw_query)

    @staticmethod
    def _pairs(text):
        # A "+" stays a plus: the program encodes a space as %20.
        pairs = []
        for item in text.split("&"):
            if not item:
                continue
            name, _, value = item.partition("=")
            pairs.append((urllib.parse.unquote(name, errors="replace"),
                          urllib.parse.unquote(value, errors="replace")))
        return pairs

    def arg(self, name, default=""):
        for key, value in self.query:
            if key == name:
                return value
        return default

    def header(self, name, default=""):
        for key, value in self.headers:
            if key.lower() == name.lower():
                return value
        return default

    def form(self):
        return self._pairs(self.body.decode("utf-8", "replace"))

    def cookies(self):
        found = {}
        for part in self.header("Cookie").split(";"):
            name, _, value = part.strip().partition("=")
            if name:
                found[name] = value
        return found


class State:
    """Shared by the handler threads; the lock guards the fields below."""

    def __init__(self, services_, log_path, hang_seconds):
        self.services = services_
        self.log_path = log_path
        self.hang_seconds = hang_seconds
        self.lock = threading.Lock()
        self.misbehaviour = {}  # endpoint or "*" -> [mode, times left or None]
        self.stopping = threading.Event()

    def set_misbehaviour(self, endpoint, mode, times=None):
        if mode not in MODES:
            raise ValueError(f"unknown mode {mode!r}")
        with self.lock:
            if mode == "normal":
                self.misbehaviour.pop(endpoint, None)
            else:
                self.misbehaviour[endpoint] = [mode, times]

    def take_misbehaviour(self, endpoint):
        with self.lock:
            for key in (endpoint, "*"):
                entry = self.misbehaviour.get(key)
                if entry is None:
                    continue
                mode, times = entry
                if times is not None:
                    entry[1] -= 1
                    if entry[1] <= 0:
                        del self.misbehaviour[key]
                return mode
        return "normal"

    def record(self, entry):
        if not self.log_path:
            return
        line = json.dumps(entry, ensure_ascii=False) + "\n"
        with self.lock, open(self.log_path, "a", encoding="utf-8") as log:
            log.write(line)


class Handler(socketserver.BaseRequestHandler):
    def handle(self):
        state = self.server.state
        sock = self.request
        sock.settimeout(30)
        try:
            request = self.read_request(sock)
        except (OSError, ValueError):
            return
        if request is None:
            return
        if request.path.startswith("/_sim/"):
            self.send(sock, self.control(request).to_bytes())
            return
        name, handler = state.services.route(request.path)
        mode = state.take_misbehaviour(name)
        state.record({
            "time": time.time(), "endpoint": name, "mode": mode, "method": request.method,
            "target": request.target, "path": request.path, "query": request.raw_query,
            "args": request.query, "headers": request.headers,
            "body": request.body.decode("utf-8", "replace"),
        })
        if mode == "close":
            return
        if mode == "hang":
            state.stopping.wait(state.hang_seconds)
            return
        if mode == "garbage":
            self.send(sock, bytes(random.getrandbits(8) for _ in range(4096)))
            return
        if mode == "big":
            self.send(sock, b"HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n" +
                      b"x" * BIG_SIZE)
            return
        try:
            answer = handler(request)
            if mode == "error":
                answer.status = "503 Service Unavailable"
            reply = answer.to_bytes()
        except Exception as error:  # a fault in a stand-in must not kill the server
            reply = services.Reply(f"stand-in error: {error}", "text/plain",
                                   "500 Internal Server Error").to_bytes()
        if mode == "cut":
            reply = reply[:reply.index(b"\r\n") + 10]
        if mode == "stall":
            # Past the header and into the body, so a marker may already be in.
            head = reply.index(b"\r\n\r\n") + 4
            try:
                sock.sendall(reply[:head + (len(reply) - head) // 2])
            except OSError:
                return
            state.stopping.wait(state.hang_seconds)
            return
        self.send(sock, reply)

    @staticmethod
    def read_request(sock):
        data = b""
        while b"\r\n\r\n" not in data:
            chunk = sock.recv(65536)
            if not chunk:
                return None
            data += chunk
            if len(data) > MAX_HEAD:
                return None
        head, _, body = data.partition(b"\r\n\r\n")
        lines = head.decode("utf-8", "replace").split("\r\n")
        parts = lines[0].split(" ")
        if len(parts) != 3:
            return None
        headers = []
        for line in lines[1:]:
            name, _, value = line.partition(":")
            headers.append([name, value.strip()])
        length = 0
        for name, value in headers:
            if name.lower() == "content-length":
                length = min(int(value), MAX_HEAD)
        while len(body) < length:
            chunk = sock.recv(65536)
            if not chunk:
                break
            body += chunk
        return Request(parts[0], parts[1], parts[2], headers, body[:length], sock.getpeername())

    @staticmethod
    def send(sock, data):
        try:
            sock.sendall(data)
            # Close gracefully: take what the client still sends (some requests end
            # with a spare CR LF) so the kernel does not answer it with a reset.
            sock.shutdown(socket.SHUT_WR)
            sock.settimeout(2)
            while sock.recv(65536):
                pass
        except OSError:
            pass

    def control(self, request):
        state = self.server.state
        if request.path == "/_sim/misbehave":
            try:
                times = request.arg("times")
                state.set_misbehaviour(request.arg("endpoint", "*"), request.arg("mode", "normal"),
                                       int(times) if times else None)
            except ValueError as error:
                return services.Reply(str(error), "text/plain", "400 Bad Request")
            return services.Reply("ok", "text/plain")
        if request.path == "/_sim/reset":
            with state.lock:
                state.misbehaviour.clear()
            return services.Reply("ok", "text/plain")
        if request.path == "/_sim/version":
            state.services.latest_version = request.arg("latest", "1.00")
            state.services.update_padding = int(request.arg("pad", "0") or 0)
            state.services.update_raw = request.arg("raw", "0") == "1"
            return services.Reply("ok", "text/plain")
        if request.path == "/_sim/expire-tokens":
            state.services.expire_tokens()
            return services.Reply("ok", "text/plain")
        if request.path == "/_sim/dead-bot":
            state.services.dead_bots.add(request.arg("botid"))
            return services.Reply("ok", "text/plain")
        return services.Reply("unknown control", "text/plain", "404 Not Found")


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 128


def parse_misbehaviour(text):
    endpoint, _, rest = text.partition("=")
    mode, _, times = rest.partition(":")
    if not endpoint or mode not in MODES:
        raise argparse.ArgumentTypeError(f"expected ENDPOINT=MODE[:TIMES], got {text!r}")
    return endpoint, mode, int(times) if times else None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=0, help="0 lets the system choose")
    parser.add_argument("--log", help="append one JSON object per request to this file")
    parser.add_argument("--misbehave", action="append", default=[], type=parse_misbehaviour,
                        metavar="ENDPOINT=MODE[:TIMES]")
    parser.add_argument("--latest-version", default="1.00", help="version in /lversion.txt")
    parser.add_argument("--dead-bot", action="append", default=[], metavar="BOTID")
    parser.add_argument("--hang-seconds", type=float, default=600)
    parser.add_argument("--no-apertium", action="store_true", help="phrase book only")
    parser.add_argument("--no-espeak", action="store_true", help="always the built-in MP3")
    options = parser.parse_args()

    endpoints = services.Services(phrasebook.Translator(not options.no_apertium),
                                  speech.Speaker(not options.no_espeak), options.latest_version)
    endpoints.dead_bots.update(options.dead_bot)
    state = State(endpoints, options.log, options.hang_seconds)
    for endpoint, mode, times in options.misbehave:
        state.set_misbehaviour(endpoint, mode, times)

    server = Server((options.host, options.port), Handler)
    server.state = state
    print(f"READY {server.server_address[1]}", flush=True)
    try:
        server.serve_forever(poll_interval=3600)
    except KeyboardInterrupt:
        pass
    finally:
        state.stopping.set()
        server.server_close()


if __name__ == "__main__":
    main()
