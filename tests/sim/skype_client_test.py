"""Self-test of the stand-in Skype client: starts it on the X display in
$DISPLAY and talks to it as an attached program would, through a small X peer
of its own written straight from the wire format."""

import json
import os
import re
import random
import select
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest

from Xlib import X, Xatom, display as xdisplay
from Xlib.protocol import event as xevent

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.environ.get("TESSAVO_SOURCE_DIR", os.path.join(HERE, "..", ".."))
CLIENT = os.path.join(SOURCE, "sim", "skype", "skype_client.py")
sys.path.insert(0, os.path.join(SOURCE, "sim", "skype"))

from xtransport import flush_fully  # noqa: E402  (python-xlib's flush can leave output queued)

SCENARIO = {
    "me": {"handle": "demo.user", "fullname": "Demo User", "language": "en", "language_name": "English"},
    "friends": [
        {"handle": "alice", "fullname": "Alice Moreno", "language": "es", "language_name": "Spanish"},
        {"handle": "bruno", "fullname": "Bruno Azevedo", "language": "pt-BR",
         "language_name": "Portuguese (Brazil)"},
        {"handle": "erik", "fullname": "", "language": "", "language_name": ""},
    ],
    "groups": [
        {"id": 41, "type": "ALL_FRIENDS", "displayname": ""},
        {"id": 42, "type": "CUSTOM_GROUP", "displayname": "Travel buddies", "users": ["alice", "bruno"]},
    ],
    "sent_delay_ms": 20,
}


class Peer:
    """An attached program: its own window, 20-byte events both ways."""

    def __init__(self):
        self.dpy = xdisplay.Display()
        root = self.dpy.screen().root
        self.win = root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
        self.begin = self.dpy.intern_atom("SKYPECONTROLAPI_MESSAGE_BEGIN")
        self.more = self.dpy.intern_atom("SKYPECONTROLAPI_MESSAGE")
        prop = root.get_full_property(self.dpy.intern_atom("_SKYPE_INSTANCE"), Xatom.WINDOW)
        assert prop is not None and prop.format == 32, "no _SKYPE_INSTANCE on the root window"
        self.target = prop.value[0]
        self.events = []      # (is_begin, 20 payload bytes) as received
        self.lines = []       # complete lines, decoded
        self.cursor = 0
        self.collected = b""
        self.diagnose = lambda: ""   # what the other side was doing, for a failed wait

    def close(self):
        self.dpy.close()

    def send_event(self, payload, begin, atom=None):
        atom = atom or (self.begin if begin else self.more)
        ev = xevent.ClientMessage(window=self.win.id, client_type=atom,
                                  data=(8, payload.ljust(20, b"\0")))
        self.dpy.send_event(self.target, ev, event_mask=0)

    def send(self, line):
        data = (line.encode() if isinstance(line, str) else line) + b"\0"
        for offset in range(0, len(data), 20):
            self.send_event(data[offset:offset + 20], offset == 0)
            if offset % 5120 == 5100:   # small output buffers keep python-xlib fast
                flush_fully(self.dpy)
        flush_fully(self.dpy)

    def pump(self, seconds):
        deadline = time.monotonic() + seconds
        while True:
            while self.dpy.pending_events():
                ev = self.dpy.next_event()
                if ev.type != X.ClientMessage:
                    continue
                payload = ev.data[1]
                self.events.append((ev.client_type == self.begin, payload))
                piece = payload.split(b"\0", 1)[0]
                self.collected = piece if ev.client_type == self.begin else self.collected + piece
                if len(piece) < 20:
                    self.lines.append(self.collected.decode("utf-8"))
                    return
            left = deadline - time.monotonic()
            if left <= 0:
                return
            select.select([self.dpy], [], [], left)

    def wait(self, pattern, timeout=5.0):
        """The next line (after earlier matches) matching the regex; its match."""
        deadline = time.monotonic() + timeout
        while True:
            for i in range(self.cursor, len(self.lines)):
                m = re.fullmatch(pattern, self.lines[i], re.S)
                if m:
                    self.cursor = i + 1
                    return m
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError(f"no line matching {pattern!r}; got {self.lines[self.cursor:]}"
                                     f"{self.diagnose()}")
            self.pump(left)

    def ask(self, command, pattern, timeout=5.0):
        self.send(command)
        return self.wait(pattern, timeout)

    def lines_before_marker(self):
        """The lines not yet waited for that arrive before the answer to a
        marker query sent now (none expected, usually). The stand-in answers
        in order, so what earlier commands still cause comes before it."""
        start = self.cursor
        self.send("GET CURRENTUSERHANDLE")
        self.wait("CURRENTUSERHANDLE .*")
        return self.lines[start:self.cursor - 1]


class StandInFixture(unittest.TestCase):
    """Starts a stand-in with a control socket and a transcript, and a peer."""

    EXTRA_ARGS = []

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        scenario = os.path.join(self.tmp.name, "scenario.json")
        with open(scenario, "w") as f:
            json.dump(SCENARIO, f)
        self.transcript = os.path.join(self.tmp.name, "transcript.jsonl")
        self.sock_path = os.path.join(self.tmp.name, "control.sock")
        self.stderr = open(os.path.join(self.tmp.name, "stderr.txt"), "w+")
        self.proc = subprocess.Popen(
            [sys.executable, CLIENT, "--scenario", scenario, "--transcript", self.transcript,
             "--control", self.sock_path] + self.EXTRA_ARGS,
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self.stderr, text=True)
        ready = self.proc.stdout.readline()
        self.assertRegex(ready, r"^READY \d+\n$", "the stand-in did not start")
        self.window = int(ready.split()[1])
        self.control = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.control.connect(self.sock_path)
        self.control_file = self.control.makefile("rb")
        self.peer = Peer()
        self.peer.diagnose = self.stand_in_state

    def stand_in_state(self):
        """The stand-in's side of a wait that failed: alive or not, the end of
        its diagnostics and of its transcript."""
        def tail(path):
            try:
                with open(path, encoding="utf-8", errors="replace") as f:
                    return f.read()[-2000:]
            except OSError as exc:
                return str(exc)
        errors, transcript = tail(self.stderr.name), tail(self.transcript)
        state = "running" if self.proc.poll() is None else f"ended with {self.proc.returncode}"
        return f"\nstand-in {state}; its stderr ends:\n{errors}\nits transcript ends:\n{transcript}"

    def tearDown(self):
        self.peer.close()
        if self.proc.poll() is None:
            self.cmd("quit")
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.control_file.close()
        self.control.close()
        for stream in (self.proc.stdin, self.proc.stdout, self.stderr):
            if not stream.closed:
                stream.close()
        self.tmp.cleanup()

    def cmd(self, text):
        self.control.sendall(text.encode() + b"\n")
        return self.control_file.readline().decode().rstrip("\n")

    def instance_property(self):
        root = self.peer.dpy.screen().root
        prop = root.get_full_property(self.peer.dpy.intern_atom("_SKYPE_INSTANCE"), Xatom.WINDOW)
        return None if prop is None else prop.value[0]

    def transcript_entries(self):
        with open(self.transcript, encoding="utf-8") as f:
            return [json.loads(line) for line in f]

    def attach(self):
        self.peer.ask("NAME Tessavo", "OK")
        self.peer.ask("PROTOCOL 8", "PROTOCOL 8")
        self.peer.wait("USERSTATUS ONLINE")


class StandInTest(StandInFixture):
    # -- framing ----------------------------------------------------------------

    def test_outgoing_framing_cuts_every_20_bytes_and_ends_with_nul(self):
        self.attach()
        for length, events in ((19, 1), (20, 2), (40, 3), (45, 3)):
            with self.subTest(length=length):
                first = len(self.peer.events)
                self.assertEqual(self.cmd("raw " + "x" * length), "ok")
                self.peer.wait("x" * length)
                got = self.peer.events[first:]
                self.assertEqual([begin for begin, _ in got], [True] + [False] * (events - 1))
                self.assertEqual(got[-1][1][length % 20], 0)
        # A two-byte character split over two events.
        self.assertEqual(self.cmd("raw " + "x" * 19 + "é!"), "ok")
        self.peer.wait("x" * 19 + "é!")

    def test_incoming_framing_edge_cases(self):
        self.attach()
        # GET USER <name> FULLNAME is 18 bytes plus the name: lines of 19, 20
        # (the NUL alone in a second event), 40 and 45 bytes.
        for total in (19, 20, 40, 45):
            with self.subTest(total=total):
                name = "u" * (total - 18)
                self.peer.ask(f"GET USER {name} FULLNAME", f"USER {name} FULLNAME ")
        # A character whose two bytes straddle two events arrives intact.
        chat = self.peer.ask("CHAT CREATE alice", r"CHAT (\S+) STATUS DIALOG").group(1)
        head = f"CHATMESSAGE {chat} "
        body = "q" * ((19 - len(head)) % 20) + "ü and more"
        self.peer.send(head + body)
        mid = self.peer.wait(r"CHATMESSAGE (\d+) STATUS SENDING").group(1)
        self.assertEqual(self.cmd(f"body {mid}"), f"ok {body}")
        # A continuation event with nothing collected starts a line.
        self.peer.send_event(b"PING\0", begin=False)
        flush_fully(self.peer.dpy)
        self.peer.wait("PONG")
        # A begin event throws away a half-received line.
        self.peer.send_event(b"GET CURRENTUSERHAND", begin=True)
        self.peer.send_event(b"x" * 20, begin=True)
        self.peer.send("PING")
        self.peer.wait("PONG")
        self.assertFalse(any(line.startswith("CURRENTUSERHANDLE") for line in self.peer.lines))

    def test_bad_input_is_survived(self):
        self.attach()
        # An event of a foreign type, a line of invalid UTF-8, a line past 1 MiB.
        self.peer.send_event(b"PING\0", begin=True, atom=self.peer.dpy.intern_atom("OTHER"))
        self.peer.send(b"GET USER \xff\xfe FULLNAME")
        self.peer.wait("USER \ufffd\ufffd FULLNAME ")
        self.peer.send(b"PING " + b"p" * (1 << 20))
        self.peer.send("PING")
        self.peer.wait("PONG", timeout=60)
        self.assertEqual(self.peer.lines_before_marker(), [])
        recv = [e for e in self.transcript_entries() if e["dir"] == "recv"]
        self.assertEqual(recv[-3]["hex"], b"GET USER \xff\xfe FULLNAME".hex())
        self.assertEqual(recv[-2]["line"], "PING")   # the long line was dropped
        self.assertEqual(recv[-1]["line"], "GET CURRENTUSERHANDLE")   # the marker
        # A client window that vanished: sending to it is an X error, not a crash.
        self.peer.win.destroy()
        flush_fully(self.peer.dpy)
        self.assertRegex(self.cmd("deliver alice are you there?"), r"^ok \d+$")
        deadline = time.monotonic() + 5   # the X error comes back asynchronously
        while self.cmd("raw hello?") == "ok" and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertEqual(self.cmd("raw hello?"), "error no program attached")
        # A control client that hangs up before reading its answer.
        hasty = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        hasty.connect(self.sock_path)
        hasty.sendall(b"messages\n" * 200)
        hasty.close()
        self.assertEqual(self.cmd("attached"), "ok 1")
        self.assertIsNone(self.proc.poll())

    # -- answers ----------------------------------------------------------------

    def test_handshake_contacts_and_groups(self):
        cases = [
            ("NAME Tessavo", "OK"),
            ("PROTOCOL 8", "PROTOCOL 8"),
            ("GET CURRENTUSERHANDLE", "CURRENTUSERHANDLE demo.user"),
            ("GET UI_LANGUAGE", "UI_LANGUAGE en"),
            ("SEARCH FRIENDS", "USERS alice, bruno, erik"),
            # Reported once a program is attached; it is what leads a program to the groups.
            (None, "USER alice ISAUTHORIZED TRUE"),
            (None, "USER erik ISAUTHORIZED TRUE"),
            ("GET USER alice FULLNAME", "USER alice FULLNAME Alice Moreno"),
            ("GET USER bruno LANGUAGE", r"USER bruno LANGUAGE pt-BR Portuguese \(Brazil\)"),
            # A friend without a full name or profile language: empty values.
            ("GET USER erik FULLNAME", "USER erik FULLNAME "),
            ("GET USER erik LANGUAGE", "USER erik LANGUAGE "),
            ("SEARCH GROUPS ALL", "GROUPS 41, 42"),
            ("GET GROUP 41 TYPE", "GROUP 41 TYPE ALL_FRIENDS"),
            ("GET GROUP 41 DISPLAYNAME", "GROUP 41 DISPLAYNAME "),
            ("GET GROUP 41 USERS", "GROUP 41 USERS alice, bruno, erik"),
            ("GET GROUP 42 DISPLAYNAME", "GROUP 42 DISPLAYNAME Travel buddies"),
            ("GET GROUP 42 USERS", "GROUP 42 USERS alice, bruno"),
            ("PING", "PONG"),
            ("FROB THE KNOB", r"ERROR \d+ .+"),
            ("GET CHATMESSAGE 999999999999999999999 BODY", r"ERROR \d+ .+"),
            ("#7 GET CURRENTUSERHANDLE", "#7 CURRENTUSERHANDLE demo.user"),
        ]
        self.assertEqual(self.cmd("attached"), "ok 0")
        for command, reply in cases:
            with self.subTest(command=command, reply=reply):
                if command:
                    self.peer.send(command)
                self.peer.wait(reply)
        self.assertEqual(self.cmd("attached"), "ok 1")
        self.assertEqual(self.cmd("ping off"), "ok")
        self.peer.send("PING")
        self.assertNotIn("PONG", self.peer.lines_before_marker())

    def test_incoming_message_and_senders_edit(self):
        self.attach()
        reply = self.cmd("deliver --age 120 alice Hola, ¿qué tal?")
        mid = reply.split()[1]
        self.peer.wait(f"CHATMESSAGE {mid} STATUS RECEIVED")
        chat = self.peer.wait(r"CHAT (#alice/\$demo\.user;\w+) ACTIVITY_TIMESTAMP \d+").group(1)
        stamp = self.peer.ask(f"GET CHATMESSAGE {mid} TIMESTAMP", rf"CHATMESSAGE {mid} TIMESTAMP (\d+)")
        self.assertAlmostEqual(int(stamp.group(1)), time.time() - 120, delta=5)
        self.peer.ask(f"GET CHATMESSAGE {mid} CHATNAME", f"CHATMESSAGE {mid} CHATNAME {re.escape(chat)}")
        self.peer.ask(f"GET CHATMESSAGE {mid} FROM_HANDLE", f"CHATMESSAGE {mid} FROM_HANDLE alice")
        self.peer.ask(f"GET CHATMESSAGE {mid} BODY", f"CHATMESSAGE {mid} BODY Hola, ¿qué tal\\?")
        self.peer.ask(f"GET CHAT {chat} CHATMESSAGES", rf"CHAT {re.escape(chat)} CHATMESSAGES {mid}")
        # Somebody else's message cannot be rewritten by the program.
        self.peer.ask(f"SET CHATMESSAGE {mid} BODY hijack", r"ERROR \d+ .+")
        # The sender rewrites it, showing the placeholder body for a while.
        self.assertEqual(self.cmd(f"edit --placeholder 1000 {mid} Hola otra vez"), "ok")
        self.peer.wait(f"CHATMESSAGE {mid} EDITED_TIMESTAMP \\d+")
        self.peer.ask(f"GET CHATMESSAGE {mid} BODY", f"CHATMESSAGE {mid} BODY Crypting message\\.\\.\\.")
        self.peer.wait(f"CHATMESSAGE {mid} EDITED_TIMESTAMP \\d+")
        self.peer.ask(f"GET CHATMESSAGE {mid} BODY", f"CHATMESSAGE {mid} BODY Hola otra vez")

    def test_own_messages_program_edits_and_posts(self):
        self.attach()
        mid = self.cmd("type alice Hello there").split()[1]
        self.peer.wait(f"CHATMESSAGE {mid} STATUS SENDING")
        self.peer.wait(f"CHATMESSAGE {mid} STATUS SENT")
        self.peer.ask(f"GET CHATMESSAGE {mid} FROM_HANDLE", f"CHATMESSAGE {mid} FROM_HANDLE demo.user")
        # The program writes its translation over the message: the answer
        # repeats the body and the edit is reported so the body is read again.
        self.peer.ask(f"SET CHATMESSAGE {mid} BODY Hola ahí", f"CHATMESSAGE {mid} BODY Hola ahí")
        self.peer.wait(f"CHATMESSAGE {mid} EDITED_TIMESTAMP \\d+")
        self.peer.ask(f"GET CHATMESSAGE {mid} BODY", f"CHATMESSAGE {mid} BODY Hola ahí")
        self.assertEqual(self.cmd(f"body {mid}"), "ok Hola ahí")
        # A chat opened by the program, and a message posted into it.
        chat = self.peer.ask("CHAT CREATE bruno", r"CHAT (#demo\.user/\$bruno;\w+) STATUS DIALOG").group(1)
        self.peer.ask(f"OPEN CHAT {chat}", f"OPEN CHAT {re.escape(chat)}")
        posted = self.peer.ask(f"CHATMESSAGE {chat} Olá\r\nBruno", r"CHATMESSAGE (\d+) STATUS SENDING").group(1)
        self.peer.wait(f"CHATMESSAGE {posted} STATUS SENT")
        self.peer.ask(f"GET CHATMESSAGE {posted} BODY", f"CHATMESSAGE {posted} BODY Olá\r\nBruno")
        self.assertEqual(self.cmd(f"body {posted}"), "ok Olá\\r\\nBruno")
        # Creating the chat again gives the same dialog.
        self.peer.ask("CHAT CREATE bruno", f"CHAT {re.escape(chat)} STATUS DIALOG")
        messages = json.loads(self.cmd("messages")[3:])
        self.assertEqual([(m["id"], m["from"], m["status"]) for m in messages],
                         [(int(mid), "demo.user", "SENT"), (int(posted), "demo.user", "SENT")])

    def test_transcript_says_what_each_answer_answers_and_when_it_left(self):
        self.attach()
        self.peer.ask("GET USER alice FULLNAME", "USER alice FULLNAME Alice Moreno")
        # What a control command sends is in the transcript before its reply comes.
        mid = self.cmd("type alice Hi").split()[1]
        entries = self.transcript_entries()
        self.assertIn(f"CHATMESSAGE {mid} STATUS SENDING", [e["line"] for e in entries if e["dir"] == "sent"])
        asked = {e["line"]: e["t"] for e in entries if e["dir"] == "recv"}
        answers = {e["line"]: e for e in entries if e["dir"] == "sent"}
        cases = [
            # (sent line, the received line it answers or None)
            ("OK", "NAME Tessavo"),
            ("PROTOCOL 8", "PROTOCOL 8"),
            ("USERSTATUS ONLINE", "PROTOCOL 8"),   # a notification the command caused
            ("USER alice FULLNAME Alice Moreno", "GET USER alice FULLNAME"),
            (f"CHATMESSAGE {mid} STATUS SENDING", None),   # the stand-in's own doing
        ]
        for line, question in cases:
            with self.subTest(line=line):
                entry = answers[line]
                if question is None:
                    self.assertNotIn("answers", entry)
                else:
                    self.assertEqual(entry["answers"], asked[question])
                    self.assertGreaterEqual(entry["t"], entry["answers"])

    def test_leave_and_return(self):
        self.attach()
        self.assertEqual(self.instance_property(), self.window)
        self.assertEqual(self.cmd("leave"), "ok")
        self.assertIsNone(self.instance_property())
        self.assertEqual(self.cmd("attached"), "ok 0")
        self.assertEqual(self.cmd("raw PONG"), "error no program attached")
        reply = self.cmd("return")
        self.assertRegex(reply, r"^ok \d+$")
        new_window = int(reply.split()[1])
        self.assertNotEqual(new_window, self.window)
        self.assertEqual(self.instance_property(), new_window)
        self.peer.close()
        self.peer = Peer()
        self.attach()
        self.peer.ask("PING", "PONG")
        self.assertEqual(self.cmd("attached"), "ok 1")
        # Ending on SIGTERM withdraws the announcement.
        self.proc.send_signal(signal.SIGTERM)
        self.assertEqual(self.proc.wait(timeout=10), 0)
        self.assertIsNone(self.instance_property())
        sent = [e["line"] for e in self.transcript_entries() if e["dir"] == "sent"]
        self.assertEqual(sent.count("PONG"), 1)


class InteractiveTest(StandInFixture):
    EXTRA_ARGS = ["--interactive"]

    def say(self, text):
        self.proc.stdin.write(text + "\n")
        self.proc.stdin.flush()

    def test_terminal_chat_shows_what_the_program_does(self):
        self.attach()
        self.say("alice> Hola")
        self.peer.wait(r"CHATMESSAGE \d+ STATUS RECEIVED")
        self.say("me> Good morning")
        own = self.peer.wait(r"CHATMESSAGE (\d+) STATUS SENDING").group(1)
        self.peer.ask(f"SET CHATMESSAGE {own} BODY Buenos días", f"CHATMESSAGE {own} BODY .*")
        chat = self.peer.ask("CHAT CREATE bruno", r"CHAT (\S+) STATUS DIALOG").group(1)
        self.peer.ask(f"CHATMESSAGE {chat} Oi", r"CHATMESSAGE \d+ STATUS SENDING")
        self.say("me@bruno> Tudo bem?")
        self.peer.wait(r"CHATMESSAGE \d+ STATUS SENDING")
        self.proc.stdin.close()         # end of input ends the stand-in
        self.assertEqual(self.proc.wait(timeout=10), 0)
        out = self.proc.stdout.read()
        for shown in ("[alice] alice: Hola", "[alice] me: Good morning",
                      "[alice] me (edited by Tessavo): Buenos días",
                      "[bruno] me (sent by Tessavo): Oi", "[bruno] me: Tudo bem?"):
            self.assertIn(shown, out)
        self.assertIsNone(self.instance_property())


class GarbageInTest(unittest.TestCase):
    """Random command lines and event payloads, in process: nothing may raise."""

    def test_random_input_never_raises(self):
        import api
        import framing
        import scenario
        import world

        timers, sent = [], []
        w = world.World(scenario.Scenario(SCENARIO), notify=None,
                        schedule=lambda delay, fn: timers.append(fn))
        handler = api.Api(w, emit=sent.append)
        w.deliver("alice", "Hola")
        w.type_message("bruno", "Oi")
        words = ["GET", "SET", "CHATMESSAGE", "CHAT", "CREATE", "OPEN", "USER", "GROUP", "CALL",
                 "SEARCH", "FRIENDS", "GROUPS", "BODY", "STATUS", "SEEN", "CHATMESSAGES", "FULLNAME",
                 "LANGUAGE", "NAME", "PROTOCOL", "PING", "101", "102", "41", "0", "-3", "9" * 30,
                 "٣", "alice", "demo.user", "#7", "#", w.dialog_with("alice").name, "é", "\x00",
                 "\ufffd", ",", ""]
        rng = random.Random(1234)
        for _ in range(5000):
            line = rng.choice([" ", "  ", ", "]).join(rng.choice(words) for _ in range(rng.randint(0, 7)))
            handler.handle(line)
            while timers:
                timers.pop()()
        self.assertTrue(sent)
        self.assertTrue(all(isinstance(line, str) and line for line in sent))
        assembler = framing.Reassembler(limit=200)
        for _ in range(20000):
            payload = bytes(rng.choice(b"ab\x00\xff") for _ in range(20))
            result = assembler.feed(payload, rng.random() < 0.2)
            self.assertTrue(result is None or isinstance(result, (bytes, framing.Dropped)))
            if isinstance(result, bytes):
                self.assertLessEqual(len(result), 200)


if __name__ == "__main__":
    suite = unittest.defaultTestLoader.loadTestsFromModule(sys.modules[__name__])
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    failed = len(result.failures) + len(result.errors)
    passed = result.testsRun - failed - len(result.skipped)
    print(f"{passed} passed, {failed} failed")
    sys.exit(0 if result.wasSuccessful() else 1)
