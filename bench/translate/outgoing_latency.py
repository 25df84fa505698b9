"""The program's own share of an outgoing translation's latency, whole
process, on a private Xvfb: from the stand-in Skype client reporting the
user's new message ("CHATMESSAGE <id> STATUS SENDING") to the rewritten body
arriving back ("SET CHATMESSAGE <id> BODY ..."), minus the time the stand-in
web service spent answering. A relay between the program and the stand-in
web services times each exchange from the program's connection being accepted
to the service closing it; the relay's own work counts as the service's. Google, edit mode, 200 messages (target for
the median: under 5 ms). The stand-in Skype client's own answers to the
program's questions about the message are part of the figure.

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

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
MESSAGES = int(os.environ.get("TESSAVO_BENCH_MESSAGES", "200"))


class TimingRelay:
    """Forwards each connection to the stand-in web services and records how
    long the service took: accepted, to the service's close."""

    def __init__(self, upstream_port):
        self.upstream = ("127.0.0.1", upstream_port)
        self.durations = []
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
        with client, socket.create_connection(self.upstream) as service:
            open_sides = {client: service, service: client}
            while service in open_sides:
                readable, _, _ = select.select(list(open_sides), [], [], 30)
                if not readable:
                    return
                for side in readable:
                    data = side.recv(65536)
                    if data:
                        open_sides[side].sendall(data)
                    elif side is service:
                        ended = time.monotonic()
                        with self.lock:
                            self.durations.append(ended - started)
                        open_sides.pop(service)
                        client.shutdown(socket.SHUT_WR)
                    else:
                        open_sides.pop(client)

    def close(self):
        self.listener.close()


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
    service = relay.durations
    if len(service) != len(totals):
        raise SystemExit(f"{len(service)} web exchanges for {len(totals)} messages")
    own = [t - s for t, s in zip(totals, service)]
    ms = lambda values, q: 1000 * statistics.quantiles(values, n=100)[q - 1]  # noqa: E731
    print(f"outgoing translation, Google, edit mode, {len(own)} messages")
    print(f"  message reported -> rewritten body back: median {1000 * statistics.median(totals):.2f} ms")
    print(f"  web service answering (stand-in):         median {1000 * statistics.median(service):.2f} ms")
    print(f"  program's own share: median {1000 * statistics.median(own):.2f} ms, p90 {ms(own, 90):.2f} ms, "
          f"max {1000 * max(own):.2f} ms (target: median under 5 ms)")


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
