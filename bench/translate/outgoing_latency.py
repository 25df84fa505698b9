"""The program's own share of an outgoing translation's latency, whole
process, on a private Xvfb: from the stand-in Skype client reporting the
user's new message ("CHATMESSAGE <id> STATUS SENDING") to the rewritten body
arriving back ("SET CHATMESSAGE <id> BODY ..."), minus the time the stand-ins
spent answering. Google, edit mode, 200 messages (10 with
TESSAVO_BENCH_SHORT=1; TESSAVO_BENCH_MESSAGES sets the count); target for the
median: under 5 ms.

  - The web service's time: a relay between the program and the stand-in web
    services times each translation exchange from the program's connection
    being accepted to the service closing it; the relay's own work counts as
    the service's. Other exchanges (the update check at start-up) are not
    counted.
  - The Skype client's time: the stand-in's transcript stamps when each of the
    program's questions arrived and when its answer left; the time between,
    within the message's span, is the client's.

Printed beside the program's own share: the figure with the Skype client's
answers left in, as this benchmark measured it before the client's time was
known.

    /usr/bin/python3 bench/translate/outgoing_latency.py [path/to/tessavo]
"""
import os
import select
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from urllib.parse import urlsplit

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
SHORT = os.environ.get("TESSAVO_BENCH_SHORT") == "1"
MESSAGES = int(os.environ.get("TESSAVO_BENCH_MESSAGES", "10" if SHORT else "200"))
# The stand-in web services' Google translation endpoint.
TRANSLATION_PATH = "/translate_a/single"


class TimingRelay:
    """Forwards each connection to the stand-in web services and records, for
    each, the path it asked for and how long the service took: accepted, to
    the service's close."""

    def __init__(self, upstream_port):
        self.upstream = ("127.0.0.1", upstream_port)
        self.exchanges = []  # (path, seconds), in the order they ended
        self.lock = threading.Lock()
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(16)
        self.address = f"127.0.0.1:{self.listener.getsockname()[1]}"
        self.thread = threading.Thread(target=self.accept_loop, daemon=True)
        self.thread.start()

    def accept_loop(self):
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            threading.Thread(target=self.pump, args=(client, time.monotonic()), daemon=True).start()

    def pump(self, client, started):
        request = b""  # the client's bytes until its request line is whole
        with client, socket.create_connection(self.upstream) as service:
            open_sides = {client: service, service: client}
            while service in open_sides:
                readable, _, _ = select.select(list(open_sides), [], [], 30)
                if not readable:
                    return
                for side in readable:
                    data = side.recv(65536)
                    if data:
                        if side is client and b"\n" not in request:
                            request += data
                        open_sides[side].sendall(data)
                    elif side is service:
                        ended = time.monotonic()
                        with self.lock:
                            self.exchanges.append((request_path(request), ended - started))
                        open_sides.pop(service)
                        client.shutdown(socket.SHUT_WR)
                    else:
                        open_sides.pop(client)

    def durations(self, path):
        with self.lock:
            return [seconds for asked, seconds in self.exchanges if asked == path]

    def others(self, path):
        with self.lock:
            return [asked for asked, _ in self.exchanges if asked != path]

    def close(self):
        self.listener.close()


def request_path(request):
    """The path of an HTTP request line ("GET http://host/path?query HTTP/1.0"
    through a proxy or "GET /path?query HTTP/1.0" directly)."""
    words = request.split(b"\r\n", 1)[0].split()
    return urlsplit(words[1].decode("latin-1")).path if len(words) >= 2 else ""


def covered(intervals, begin, end):
    """How much of [begin, end] the union of `intervals` covers."""
    total, reached = 0.0, begin
    for first, last in sorted(intervals):
        first, last = max(first, reached), min(last, end)
        if last > first:
            total += last - first
            reached = last
    return total


def client_answering(events):
    """The stand-in Skype client's answers as (question arrived, answer left)."""
    return [(e["answers"], e["t"]) for e in events if e["dir"] == "sent" and "answers" in e]


def inner(program):
    from session import Session, WebServices, read_jsonl, wait_until
    with tempfile.TemporaryDirectory() as folder:
        services = WebServices(folder, ["--no-apertium"])
        relay = TimingRelay(services.port)
        settings = {"Translator": 0, "GoogleFromLang": "en", "GoogleToLang": "de", "SkypeIntegration": 0,
                    "EnableRobot": 0, "TranslateIncoming": 0, "ShowFlags": 1}
        session = Session(program, relay, settings)
        try:
            ids = []
            for n in range(MESSAGES):
                typed = session.control(f"type alice Hello {n}")
                ids.append(typed)
                done = wait_until(lambda: session.received(f"SET CHATMESSAGE {typed} BODY"), 20, 0.002)
                if not done:
                    raise SystemExit(f"message {n} was never rewritten")
            events = read_jsonl(session.transcript)
        finally:
            session.close()
            relay.close()
            services.close()
    reported = {}
    rewritten = {}
    for e in events:
        parts = e["line"].split()
        if e["dir"] == "sent" and len(parts) == 4 and parts[0] == "CHATMESSAGE" and parts[2:] == ["STATUS", "SENDING"]:
            reported.setdefault(parts[1], e["t"])
        elif e["dir"] == "recv" and len(parts) >= 4 and parts[:2] == ["SET", "CHATMESSAGE"] and parts[3] == "BODY":
            rewritten.setdefault(parts[2], e["t"])
    totals = [rewritten[i] - reported[i] for i in ids]
    service = relay.durations(TRANSLATION_PATH)
    if len(service) != len(totals):
        raise SystemExit(f"{len(service)} translation exchanges for {len(totals)} messages")
    answers = client_answering(events)
    client = [covered(answers, reported[i], rewritten[i]) for i in ids]
    with_client = [t - s for t, s in zip(totals, service)]
    own = [w - c for w, c in zip(with_client, client)]
    others = relay.others(TRANSLATION_PATH)

    def ms(values, q):
        return 1000 * statistics.quantiles(values, n=100)[q - 1] if len(values) > 1 else 1000 * values[0]

    print(f"outgoing translation, Google, edit mode, {len(own)} messages")
    if others:
        print(f"  (not counted: {len(others)} other web exchange(s): {', '.join(sorted(set(others)))})")
    print(f"  message reported -> rewritten body back:   median {1000 * statistics.median(totals):.2f} ms")
    print(f"  web service answering (stand-in):           median {1000 * statistics.median(service):.2f} ms")
    print(f"  Skype client answering (stand-in):          median {1000 * statistics.median(client):.2f} ms")
    print(f"  program with the Skype client's answers:    median {1000 * statistics.median(with_client):.2f} ms, "
          f"p90 {ms(with_client, 90):.2f} ms, max {1000 * max(with_client):.2f} ms")
    print(f"  program's own share:                        median {1000 * statistics.median(own):.2f} ms, "
          f"p90 {ms(own, 90):.2f} ms, max {1000 * max(own):.2f} ms (target: median under 5 ms)")


def main():
    program = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "tessavo"))
    if os.environ.get("TESSAVO_BENCH_INNER"):
        inner(program)
        return
    env = dict(os.environ, TESSAVO_BENCH_INNER="1", TESSAVO_SOURCE_DIR=ROOT)
    sys.exit(subprocess.call([os.path.join(ROOT, "scripts", "with-xvfb"), "/usr/bin/python3",
                              os.path.abspath(__file__), program], env=env))


if __name__ == "__main__":
    main()
