"""The offline translation service from end to end: the real program with the
real installed English-Spanish Apertium pair, the stand-in Skype client, and no
web service at all. The web clients are pointed at a loopback port that
listens but never answers, and nothing may connect to it.

Outgoing messages are rewritten in place or followed by a new message with the
Spanish translation; incoming ones are translated into English (from the
contact's per-contact language, or from a language the pairs find) or into
Spanish and shown as "[name] text". A message to a partner whose language has
no pair leaves the chat as it was and puts one status line per pair into the
debug log. A stage that hangs leaves the chat as it was and does not hold up
quitting."""
import json
import os
import signal
import socket
import stat
import sys
import tempfile
import time

from session import Session, wait_until

SYSTEM_MODES = "/usr/share/apertium/modes"
LIMIT = 3.0  # seconds to quit; the aim is well under one
BASE = {
    "EnableTranslation": 1, "Translator": 6, "ApertiumFromLang": "en", "ApertiumToLang": "es",
    "TranslateIncoming": 1, "TranslateIncomingLanguage": "en", "TranslateInChat": 1, "EnableRobot": 0,
    "SpeechVoice": 0, "ShowFlags": 1, "ShowTranslit": 0, "HideOriginalMessages": 0,
    # No automatic update check: it is the one web request a session makes by itself.
    "ManualUpdateCheck": 1, "LastUpdateCheck": 0,
}
EDIT, NEW = 0, 1
# alice's profile language (German) has no installed pair; bea's (Spanish) has.
SCENARIO = {
    "me": {"handle": "me", "fullname": "Me", "language": "en", "language_name": "English"},
    "ui_language": "en",
    "friends": [
        {"handle": "alice", "fullname": "Alice", "language": "de", "language_name": "German"},
        {"handle": "bea", "fullname": "Bea", "language": "es", "language_name": "Spanish"},
    ],
    "groups": [{"id": 41, "type": "ALL_FRIENDS", "displayname": ""}],
}
MISSING_GERMAN = "Offline: No offline translation from English to German is installed"


class NoWeb:
    """Where the web clients are sent: a port that takes connections into its
    backlog and never answers, so that any attempt shows."""

    def __init__(self):
        self.sock = socket.socket()
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen(16)
        self.sock.setblocking(False)
        self.address = f"127.0.0.1:{self.sock.getsockname()[1]}"

    def asked(self):
        try:
            conn, _ = self.sock.accept()
        except BlockingIOError:
            return False
        conn.close()
        return True

    def close(self):
        self.sock.close()


def escaped(text):
    """A body as the stand-in's control channel shows it."""
    return text.replace("\r", "\\r").replace("\n", "\\n")


def chat_has(session, body):
    return any(m["body"] == body for m in session.messages())


def edit_mode_and_a_guessed_source(ctx):
    session = ctx.session(dict(BASE, SkypeIntegration=EDIT))
    try:
        typed = session.control("type alice Good morning")
        expected = escaped("Good morning\r\n( (flag:es)  Buenos d\u00edas )")
        assert wait_until(lambda: session.control(f"body {typed}") == expected), \
            f"not rewritten: {session.control(f'body {typed}')!r}"
        # alice's profile says German, which no pair translates from: the
        # pairs into English find that the message is Spanish.
        session.control("deliver alice La casa es grande")
        assert wait_until(lambda: chat_has(session, "[Alice] The house is big")), session.messages()
    finally:
        session.close()


def new_mode_and_a_known_source(ctx):
    settings = dict(BASE, SkypeIntegration=NEW, ApertiumToLang="AUTO", TranslateOnlyList="alice|es")
    session = ctx.session(settings)
    try:
        typed = session.control("type alice Good morning")
        assert wait_until(lambda: chat_has(session, "( (flag:es)  Buenos d\u00edas )")), session.messages()
        assert session.control(f"body {typed}") == "Good morning", "the typed message was changed"
        session.control("deliver alice Buenos d\u00edas")
        assert wait_until(lambda: chat_has(session, "[Alice] Good morning")), session.messages()
        # One new message each; the echoes were not translated again.
        assert len(session.received("CHATMESSAGE #")) == 2, session.received("CHATMESSAGE #")
    finally:
        session.close()


def incoming_into_spanish(ctx):
    session = ctx.session(dict(BASE, EnableTranslation=0, TranslateIncomingLanguage="es"))
    try:
        # No pair from alice's German: the pairs into Spanish find the language.
        session.control("deliver alice The house is big")
        assert wait_until(lambda: chat_has(session, "[Alice] La casa es grande")), session.messages()
    finally:
        session.close()


def missing_pair(ctx):
    errors = os.path.join(ctx.folder, "missing-pair.stderr")
    with open(errors, "wb") as sink:
        session = ctx.session(dict(BASE, SkypeIntegration=EDIT, ApertiumToLang="AUTO"),
                              env={"TESSAVO_DEBUG": "1"}, stderr=sink)
    try:
        first = session.control("type alice Hello")
        second = session.control("type alice Good night")
        # Outgoing jobs run in order: once bea's message is rewritten, alice's have run.
        marker = session.control("type bea Good morning")
        expected = escaped("Good morning\r\n( (flag:es)  Buenos d\u00edas )")
        assert wait_until(lambda: session.control(f"body {marker}") == expected), \
            f"marker not rewritten: {session.control(f'body {marker}')!r}"
        assert session.control(f"body {first}") == "Hello"
        assert session.control(f"body {second}") == "Good night"
        assert len(session.received("SET CHATMESSAGE")) == 1, session.received("SET CHATMESSAGE")
        with open(errors, encoding="utf-8", errors="replace") as f:
            lines = [line for line in f.read().splitlines() if line.endswith(MISSING_GERMAN)]
        assert len(lines) == 1, f"status lines for the missing pair: {lines}"
    finally:
        session.close()


def hanging_stage(ctx):
    """A pair whose only stage never answers: the message waits inside the
    pipeline when SIGTERM comes, and the program still ends at once, taking
    the stage with it."""
    modes = os.path.join(ctx.folder, "hanging-modes")
    os.makedirs(modes)
    stage = os.path.join(modes, "hang-stage")
    started = os.path.join(modes, "stage.pid")
    with open(stage, "w") as f:
        f.write(f'#!/bin/sh\necho $$ > "{started}.tmp" && mv "{started}.tmp" "{started}"\nexec sleep 600\n')
    os.chmod(stage, os.stat(stage).st_mode | stat.S_IXUSR)
    with open(os.path.join(modes, "eng-spa.mode"), "w") as f:
        f.write(f"'{stage}'\n")
    session = ctx.session(dict(BASE, SkypeIntegration=EDIT), env={"TESSAVO_APERTIUM_MODES": modes})
    try:
        typed = session.control("type alice Hello")
        assert wait_until(lambda: os.path.exists(started), 20), "the stage was never started"
        with open(started) as f:
            stage_pid = int(f.read())
        start = time.monotonic()
        session.program.send_signal(signal.SIGTERM)
        code = session.program.wait(timeout=30)
        took = time.monotonic() - start
        assert code == 0, f"exit code {code}"
        assert took < LIMIT, f"quitting took {took:.2f} s"
        assert wait_until(lambda: not alive(stage_pid), 10), "the hanging stage outlived the program"
        assert session.control(f"body {typed}") == "Hello"
        assert not session.received("SET CHATMESSAGE"), session.received("SET CHATMESSAGE")
        print(f"hanging stage: quit in {took:.2f} s", flush=True)
    finally:
        session.close()


def alive(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().split(") ", 1)[1][0] != "Z"
    except (FileNotFoundError, IndexError):
        return False


class Context:
    def __init__(self, program, web, folder, scenario):
        self.program, self.web, self.folder, self.scenario = program, web, folder, scenario

    def session(self, settings, env=None, stderr=None):
        return Session(self.program, self.web, settings, env_extra=env, scenario=self.scenario, stderr=stderr)


CASES = [edit_mode_and_a_guessed_source, new_mode_and_a_known_source, incoming_into_spanish, missing_pair,
         hanging_stage]


def main():
    program = sys.argv[1]
    if not os.path.exists(os.path.join(SYSTEM_MODES, "eng-spa.mode")):
        print("offline e2e: FAILED: the English-Spanish pair is not installed (scripts/bootstrap installs it)")
        sys.exit(1)
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        scenario = os.path.join(folder, "scenario.json")
        with open(scenario, "w") as f:
            json.dump(SCENARIO, f)
        web = NoWeb()
        try:
            ctx = Context(program, web, folder, scenario)
            for case in CASES:
                try:
                    case(ctx)
                    assert not web.asked(), "a web service was asked"
                    print(f"{case.__name__}: passed", flush=True)
                except (AssertionError, RuntimeError) as error:
                    print(f"{case.__name__}: FAILED: {error}", flush=True)
                    failures += 1
        finally:
            web.close()
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
