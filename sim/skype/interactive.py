"""The terminal face of the stand-in for demos: a person types as a friend or as
the signed-in user and watches the conversation, including what the attached
program writes into it."""

import re
import sys
import time

HELP = """Type a line to chat:
  alice> Hola            alice sends you "Hola"
  me> Hello              you write "Hello" to the last partner
  me@bruno> Olá          you write to bruno
  help                   this text
  quit                   leave (end of input does the same)"""

# name> text  or  me@partner> text; names cannot hold the chat-name separators.
_INPUT = re.compile(r"^([^\s>@,;/#$]+)(?:@([^\s>@,;/#$]+))?>\s?(.*)$")


class TerminalView:
    def __init__(self, app, out=None):
        self.app = app
        self.out = out or sys.stdout
        self.partner = None
        self.pending = bytearray()

    def say(self, text):
        try:
            print(text, file=self.out, flush=True)
        except (OSError, ValueError):
            pass    # the terminal is gone; keep serving the program

    def welcome(self):
        friends = ", ".join(u.handle for u in self.app.world.scenario.friends)
        self.say(f"Signed in as {self.app.world.me.handle}. Friends: {friends}")
        self.say(HELP)

    # -- what happened in the chats ---------------------------------------------

    def observe(self, kind, chat=None, msg=None, via_program=False):
        world = self.app.world
        where = f"[{world.partner_of(chat)}]" if chat is not None else "[?]"
        program = self.app.api.client_name or "the program"
        if kind == "open":
            self.say(f"{time.strftime('%H:%M:%S')} {where} ({program} opened this chat)")
            return
        own = msg.sender == world.me.handle
        who = "me" if own else msg.sender
        if kind == "message" and via_program:
            who += f" (sent by {program})"
        elif kind == "edit":
            who += f" (edited by {program})" if via_program else " (edited)"
        stamp = time.strftime("%H:%M:%S", time.localtime(msg.timestamp))
        body = msg.body.replace("\r\n", "\n").replace("\n", "\n           ")
        self.say(f"{stamp} {where} {who}: {body}")

    # -- what the person types --------------------------------------------------

    def feed(self, data):
        """Bytes from the terminal; returns False at end of input or on quit."""
        if not data:
            return False
        self.pending += data
        while b"\n" in self.pending:
            raw, _, rest = bytes(self.pending).partition(b"\n")
            self.pending = bytearray(rest)
            if not self.command(raw.decode("utf-8", "replace").rstrip("\r")):
                return False
        return True

    def command(self, line):
        stripped = line.strip()
        if not stripped:
            return True
        if stripped == "quit":
            return False
        if stripped == "help":
            self.say(HELP)
            return True
        m = _INPUT.match(stripped)
        if not m:
            self.say("?? Write  name> text  (try: help)")
            return True
        who, target, text = m.groups()
        me = self.app.world.me.handle
        if who in ("me", me):
            partner = target or self.partner
            if partner is None or partner in ("me", me):
                self.say("?? Name the partner once:  me@alice> Hello")
                return True
            self.partner = partner
            self.app.world.type_message(partner, text)
        else:
            self.partner = who
            self.app.world.deliver(who, text)
        return True
