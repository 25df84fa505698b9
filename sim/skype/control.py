"""The control channel: a Unix stream socket taking one command per line and
answering each with one line, "ok[ <value>]" or "error <reason>"."""

import errno
import json
import os
import socket

# A rawhex command for a line past the 1 MiB limit is a little over 2 MiB long.
MAX_COMMAND = 16 << 20

HELP = ("deliver [--age S] <handle> <text> | type <handle> <text> | "
        "edit [--placeholder MS] <id> <text> | body <id> | messages | ping on|off | "
        "mute <prefix> | unmute <prefix> | call <handle> <status> | leave | return | "
        "raw <text> | rawhex <hex> | rawevent <hex> begin|next | attached | quit")


class CommandError(Exception):
    pass


def _words(rest, count):
    """Splits `count` single-blank-separated words off rest; returns them and the
    remaining text exactly as given (blanks inside it kept)."""
    words = []
    for index in range(count):
        word, sep, rest = rest.partition(" ")
        if not word:
            raise CommandError("missing argument")
        words.append(word)
        if not sep:
            if index < count - 1:
                raise CommandError("missing argument")
            return words, None
    return words, rest


def _option(rest, name):
    """Takes "--name VALUE " off the front of rest; returns (value or None, rest)."""
    if not rest.startswith(name + " "):
        return None, rest
    (_, value), rest = _words(rest, 2)
    if not value.isascii() or not value.isdigit() or len(value) > 9 or rest is None:
        raise CommandError(f"{name} needs a number")
    return int(value), rest


def _hex(text):
    try:
        return bytes.fromhex(text)
    except ValueError:
        raise CommandError("bad hex") from None


def _escape(text):
    # Replies are one line each, so a body with line breaks is escaped.
    return text.replace("\\", "\\\\").replace("\r", "\\r").replace("\n", "\\n")


def execute(app, line):
    """Runs one control command against the stand-in; returns the reply line."""
    name, _, rest = line.partition(" ")
    handler = COMMANDS.get(name)
    if handler is None:
        return "error unknown command (try: help)"
    try:
        value = handler(app, rest)
    except CommandError as exc:
        return f"error {exc}"
    except Exception as exc:  # a fault here must not take the stand-in down
        app.log(f"control command {name!r} failed: {exc!r}")
        return f"error internal: {exc}"
    return "ok" if value is None else f"ok {value}"


def _text_after(rest, count):
    words, text = _words(rest, count)
    if text is None:
        raise CommandError("missing text")
    return words, text


def _handle(word):
    # Handles end up in chat names, where these characters are separators.
    if any(c in word for c in ",;/#$\t"):
        raise CommandError(f"not a Skype name: {word}")
    return word


def _deliver(app, rest):
    age, rest = _option(rest, "--age")
    (handle,), text = _text_after(rest, 1)
    if _handle(handle) == app.world.me.handle:
        raise CommandError("use type for the signed-in user's messages")
    return app.world.deliver(handle, text, age or 0).id


def _type(app, rest):
    (handle,), text = _text_after(rest, 1)
    if _handle(handle) == app.world.me.handle:
        raise CommandError("name the chat partner, not the signed-in user")
    return app.world.type_message(handle, text).id


def _message(app, word):
    ok = word.isascii() and word.isdigit() and len(word) <= 18
    msg = app.world.messages.get(int(word)) if ok else None
    if msg is None:
        raise CommandError(f"no message {word}")
    return msg


def _edit(app, rest):
    placeholder, rest = _option(rest, "--placeholder")
    (mid,), text = _text_after(rest, 1)
    app.world.edit(_message(app, mid), text, placeholder_ms=placeholder)


def _body(app, rest):
    return _escape(_message(app, rest.strip()).body)


def _messages(app, rest):
    return json.dumps([m.as_dict() for m in app.world.messages.values()], ensure_ascii=False)


def _ping(app, rest):
    if rest not in ("on", "off"):
        raise CommandError("ping on|off")
    app.api.ping_enabled = rest == "on"


def _mute(app, rest):
    if not rest:
        raise CommandError("mute <command prefix>")
    app.api.mute.append(rest)


def _unmute(app, rest):
    app.api.mute = [m for m in app.api.mute if m.upper() != rest.upper()]


def _call(app, rest):
    (handle, status), _ = _words(rest, 2)
    return app.world.set_call(_handle(handle), status.upper()).id


def _raw(app, rest):
    _send(app, rest.encode("utf-8"))


def _rawhex(app, rest):
    _send(app, _hex(rest.strip()))


def _send(app, data):
    if not app.send_line(data):
        raise CommandError("no program attached")


def _rawevent(app, rest):
    (hexdata, kind), _ = _words(rest, 2)
    data = _hex(hexdata)
    if len(data) > 20 or kind not in ("begin", "next"):
        raise CommandError("rawevent <up to 20 bytes in hex> begin|next")
    if not app.send_event(data, kind == "begin"):
        raise CommandError("no program attached")


COMMANDS = {
    "deliver": _deliver,
    "type": _type,
    "edit": _edit,
    "body": _body,
    "messages": _messages,
    "ping": _ping,
    "mute": _mute,
    "unmute": _unmute,
    "call": _call,
    "leave": lambda app, rest: app.leave(),
    "return": lambda app, rest: app.come_back(),
    "raw": _raw,
    "rawhex": _rawhex,
    "rawevent": _rawevent,
    "attached": lambda app, rest: "1" if app.api.attached else "0",
    "quit": lambda app, rest: app.stop(),
    "help": lambda app, rest: HELP,
}


class _Connection:
    def __init__(self, sock):
        self.sock = sock
        self.inbuf = bytearray()
        self.outbuf = bytearray()
        self.skipping = False   # inside a command that was too long


class ControlServer:
    def __init__(self, path, app):
        self.path = path
        self.app = app
        if os.path.exists(path) and not os.path.isdir(path):
            os.unlink(path)     # left over from a run that was killed
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.listener.bind(path)
        self.listener.listen(8)
        self.listener.setblocking(False)
        self.conns = {}

    def read_fds(self):
        return [self.listener] + [c.sock for c in self.conns.values()]

    def write_fds(self):
        return [c.sock for c in self.conns.values() if c.outbuf]

    def on_readable(self, sock):
        if sock is self.listener:
            try:
                conn, _ = self.listener.accept()
            except OSError:
                return
            conn.setblocking(False)
            self.conns[conn.fileno()] = _Connection(conn)
            return
        c = self.conns.get(sock.fileno())
        if c is None:
            return
        try:
            data = sock.recv(1 << 16)
        except (BlockingIOError, InterruptedError):
            return
        except OSError:
            data = b""
        if not data:
            self._drop(c)
            return
        c.inbuf += data
        self._run_lines(c)
        # What the commands sent leaves (and is in the transcript) before
        # their replies do, so a reply means the lines are on their way.
        self.app.flush()
        self.on_writable(sock)

    def _run_lines(self, c):
        while True:
            end = c.inbuf.find(b"\n")
            if end < 0:
                if len(c.inbuf) > MAX_COMMAND:
                    c.inbuf.clear()
                    if not c.skipping:
                        c.skipping = True
                        c.outbuf += b"error command too long\n"
                return
            raw = bytes(c.inbuf[:end])
            del c.inbuf[:end + 1]
            if c.skipping:
                c.skipping = False
                continue
            line = raw.decode("utf-8", "replace")
            if line.endswith("\r"):
                line = line[:-1]
            reply = execute(self.app, line)
            c.outbuf += reply.encode("utf-8") + b"\n"

    def on_writable(self, sock):
        c = self.conns.get(sock.fileno())
        if c is None or not c.outbuf:
            return
        try:
            sent = sock.send(c.outbuf)
        except (BlockingIOError, InterruptedError):
            return
        except OSError as exc:   # the peer went away (EPIPE, ECONNRESET)
            if exc.errno not in (errno.EAGAIN,):
                self._drop(c)
            return
        del c.outbuf[:sent]

    def flush_blocking(self, timeout=1.0):
        """Pushes pending replies out before the process ends."""
        for c in list(self.conns.values()):
            try:
                c.sock.settimeout(timeout)
                c.sock.sendall(c.outbuf)
            except OSError:
                pass
            c.outbuf.clear()

    def _drop(self, c):
        self.conns.pop(c.sock.fileno(), None)
        c.sock.close()

    def close(self):
        for c in list(self.conns.values()):
            self._drop(c)
        self.listener.close()
        try:
            os.unlink(self.path)
        except OSError:
            pass
