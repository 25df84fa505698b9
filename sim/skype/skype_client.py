#!/usr/bin/python3
"""Stand-in Skype client: speaks the desktop client's control API over X11 so
that the program can attach to it, and is driven by tests or a person.

Run with Debian's /usr/bin/python3 (it needs python3-xlib). See README.md."""

import argparse
import heapq
import itertools
import json
import os
import select
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from Xlib import error as xerror  # noqa: E402

import control  # noqa: E402
import scenario as scenario_mod  # noqa: E402
from api import Api  # noqa: E402
from interactive import TerminalView  # noqa: E402
from world import World  # noqa: E402
from xtransport import XTransport  # noqa: E402

USAGE = """\
skype_client.py --scenario FILE [--display :N] [--transcript FILE]
                [--control SOCKET_PATH] [--interactive]

Creates an API window on the X display, announces it in the root window's
_SKYPE_INSTANCE property, prints "READY <window id>" and answers the program
that attaches to it. Ends on the control command quit, SIGTERM, SIGINT, or end
of input in interactive mode; it withdraws the announcement when it ends.

  --scenario FILE      the signed-in user, friends and groups (JSON)
  --display :N         X display (default: $DISPLAY)
  --transcript FILE    one JSON object per line for every line received and sent
  --control PATH       Unix socket taking commands, one per line:
                       """ + control.HELP.replace(" | ", "\n                       ") + """
  --interactive        chat from the terminal:  alice> Hola   me> Hello   me@bruno> Oi
"""


class Transcript:
    """Every line received and sent, one JSON object per line. Entries are
    kept until the stand-in writes what it sent out to the X server, so that a
    sent line's time is when it left, not when it was queued; they reach the
    file in the order the lines came and went, just before the lines reach the
    X server, so whoever reacts to an answer finds it in the transcript."""

    def __init__(self, path, start):
        self.file = open(path, "w", encoding="utf-8")
        self.start = start
        self.pending = []

    def _seconds(self, when):
        return round(when - self.start, 6)

    def received(self, data, arrived):
        entry = {"t": self._seconds(arrived), "dir": "recv", "line": data.decode("utf-8", "replace")}
        try:
            data.decode("utf-8")
        except UnicodeDecodeError:
            entry["hex"] = data.hex()
        self.pending.append(entry)

    def sent(self, data, answers=None):
        """`answers`: when the received line arrived whose handling sent this
        one (its answer or a notification it caused), or None."""
        entry = {"t": None, "dir": "sent", "line": data.decode("utf-8", "replace")}
        if answers is not None:
            entry["answers"] = self._seconds(answers)
        self.pending.append(entry)

    def write_out(self, left):
        """Writes the kept entries; the sent lines among them left at `left`."""
        if not self.pending:
            return
        for entry in self.pending:
            if entry["t"] is None:
                entry["t"] = self._seconds(left)
        self.file.write("".join(json.dumps(entry, ensure_ascii=False) + "\n" for entry in self.pending))
        self.file.flush()
        self.pending = []

    def close(self):
        self.write_out(time.monotonic())
        self.file.close()


class StandIn:
    def __init__(self, args):
        self.start = time.monotonic()
        self.stopping = False
        self.client = None          # the window the program sends from
        self.answering = None       # when the line being handled arrived
        self._timers = []
        self._seq = itertools.count()
        self.scenario = scenario_mod.load(args.scenario)
        self.view = TerminalView(self) if args.interactive else None
        observe = self.view.observe if self.view else None
        self.world = World(self.scenario, notify=None, schedule=self.schedule, observe=observe,
                           history=args.history)
        self.api = Api(self.world, emit=self.emit, observe=observe)
        self.transcript = Transcript(args.transcript, self.start) if args.transcript else None
        self.transport = XTransport(args.display, self._on_line, self._on_dropped, self.log,
                                    self._on_window_error)
        self.control = control.ControlServer(args.control, self) if args.control else None

    def log(self, text):
        try:
            print(f"skype stand-in: {text}", file=sys.stderr, flush=True)
        except (OSError, ValueError):
            pass

    # -- lines to and from the program ------------------------------------------

    def _on_line(self, sender, data):
        arrived = time.monotonic()
        if sender != self.client:
            self.api.new_session()
        self.client = sender
        if self.transcript:
            self.transcript.received(data, arrived)
        self.answering = arrived
        try:
            self.api.handle(data.decode("utf-8", "replace"))
        finally:
            self.answering = None
        # The answer leaves now, not after whatever else is waiting to be read:
        # reading would send it anyway, unnoted in the transcript.
        self.flush()

    def _on_dropped(self, sender, size):
        self.log(f"dropped a line of {size} bytes from window 0x{sender:x}")

    def _on_window_error(self, resource):
        if resource == self.client:
            self.log("the program's window is gone")
            self.client = None

    def emit(self, line):
        self.send_line(line.encode("utf-8", "replace"))

    def send_line(self, data):
        if self.client is None or self.transport.window is None:
            return False
        self.transport.send_line(self.client, data)
        if self.transcript:
            self.transcript.sent(data, self.answering)
        return True

    def send_event(self, piece, begin):
        if self.client is None or self.transport.window is None:
            return False
        self.transport.send_event(self.client, piece, begin)
        return True

    # -- control actions --------------------------------------------------------

    def leave(self):
        self.transport.close_window()
        self.client = None
        self.api.attached = False
        self.api.new_session()

    def come_back(self):
        if self.transport.window is None:
            self.transport.open_window()
        return self.transport.window_id

    def stop(self):
        self.stopping = True

    def flush(self):
        """Notes in the transcript that what was sent leaves now, then writes
        it out to the X server."""
        if self.transcript:
            self.transcript.write_out(time.monotonic())
        self.transport.flush()

    # -- main loop ----------------------------------------------------------------

    def schedule(self, delay, fn):
        heapq.heappush(self._timers, (time.monotonic() + delay, next(self._seq), fn))

    def _run_timers(self):
        now = time.monotonic()
        while self._timers and self._timers[0][0] <= now:
            _, _, fn = heapq.heappop(self._timers)
            fn()

    def run(self):
        wake_r, wake_w = os.pipe()
        os.set_blocking(wake_w, False)
        signal.set_wakeup_fd(wake_w)
        for signum in (signal.SIGTERM, signal.SIGINT):
            signal.signal(signum, lambda *_: self.stop())
        wid = self.transport.open_window()
        try:
            print(f"READY {wid}", flush=True)
        except OSError:     # nobody reads our output; serve the program anyway
            sys.stdout = open(os.devnull, "w")
        if self.view:
            self.view.welcome()
        stdin = sys.stdin.fileno() if self.view else None
        try:
            while not self.stopping:
                self.transport.process_pending()
                self._run_timers()
                self.flush()
                if self.transport.pending():
                    continue
                timeout = None
                if self._timers:
                    timeout = max(0.0, self._timers[0][0] - time.monotonic())
                reads = [self.transport.fileno(), wake_r]
                writes = []
                if self.control:
                    reads += self.control.read_fds()
                    writes += self.control.write_fds()
                if stdin is not None:
                    reads.append(stdin)
                readable, writable, _ = select.select(reads, writes, [], timeout)
                if wake_r in readable:
                    os.read(wake_r, 512)
                for sock in writable:
                    self.control.on_writable(sock)
                for fd in readable:
                    if fd == stdin:
                        if not self.view.feed(os.read(stdin, 1 << 16)):
                            self.stop()
                        self.flush()
                    elif self.control and fd not in (wake_r, self.transport.fileno()):
                        self.control.on_readable(fd)
        finally:
            signal.set_wakeup_fd(-1)
            os.close(wake_r)
            os.close(wake_w)
            self.shutdown()

    def shutdown(self):
        if self.control:
            self.control.flush_blocking()
            self.control.close()
        self.transport.close()
        if self.transcript:
            self.transcript.close()


def parse_args(argv):
    parser = argparse.ArgumentParser(usage=USAGE, add_help=False)
    parser.add_argument("--scenario")
    parser.add_argument("--display", default=os.environ.get("DISPLAY"))
    parser.add_argument("--transcript")
    parser.add_argument("--control")
    parser.add_argument("--interactive", action="store_true")
    parser.add_argument("--history", type=int, default=None,
                        help="keep only the newest N messages of each chat")
    parser.add_argument("-h", "--help", action="store_true")
    args = parser.parse_args(argv)
    if args.help:
        print(USAGE, end="")
        sys.exit(0)
    if not args.scenario:
        parser.error("--scenario is required")
    return args


def main(argv=None):
    args = parse_args(sys.argv[1:] if argv is None else argv)
    try:
        stand_in = StandIn(args)
    except scenario_mod.ScenarioError as exc:
        print(f"skype stand-in: {exc}", file=sys.stderr)
        return 2
    except (xerror.DisplayError, xerror.DisplayNameError, OSError) as exc:
        print(f"skype stand-in: cannot start: {exc}", file=sys.stderr)
        return 1
    try:
        stand_in.run()
    except xerror.ConnectionClosedError as exc:
        print(f"skype stand-in: the X server went away: {exc}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
