"""The 20-byte framing of control-API lines carried in X client messages.

A line travels as its UTF-8 bytes followed by one NUL, cut into 20-byte pieces,
one piece per event. The first event carries the "begin" atom, every later one
the "continue" atom. A receiver knows the line is complete when an event holds
the NUL; an event with 20 non-NUL bytes means more follows.
"""

CHUNK = 20
# Lines longer than this are collected no further and dropped when they end, so a
# peer that never sends the NUL cannot make us grow without bound.
MAX_LINE = 1 << 20


def split_line(data):
    """The 20-byte event payloads for one line: len(data) // 20 + 1 of them.

    The payload buffer is reused from piece to piece and only overwritten as far
    as the piece reaches, so the bytes after the NUL in the last event are left
    over from the previous piece. Receivers must stop at the NUL; sending the
    leftovers (rather than zeros) shows up a receiver that does not.
    """
    payload = bytes(data) + b"\0"
    buf = bytearray(CHUNK)
    pieces = []
    for offset in range(0, len(payload), CHUNK):
        piece = payload[offset:offset + CHUNK]
        buf[:len(piece)] = piece
        pieces.append(bytes(buf))
    return pieces


class Dropped:
    """Result of feeding the end of a line that grew past the limit."""

    def __init__(self, size):
        self.size = size


class Reassembler:
    """Collects the pieces of lines from one sender."""

    def __init__(self, limit=MAX_LINE):
        self.limit = limit
        self.buf = bytearray()
        self.size = 0          # bytes seen for the current line, kept or not
        self.overflow = False

    def feed(self, data, begin):
        """Adds one event's payload; returns the whole line (bytes) when this
        event completes it, a Dropped when the completed line was too long, or
        None while the line goes on."""
        data = bytes(data[:CHUNK])
        end = data.find(b"\0")
        piece = data if end < 0 else data[:end]
        if begin:
            self._reset()
        # A continuation with nothing collected simply starts a line.
        self.size += len(piece)
        if not self.overflow:
            if self.size > self.limit:
                self.overflow = True
                self.buf = bytearray()
            else:
                self.buf += piece
        if end < 0 and len(data) == CHUNK:
            return None
        if self.overflow:
            result = Dropped(self.size)
        else:
            result = bytes(self.buf)
        self._reset()
        return result

    def _reset(self):
        self.buf = bytearray()
        self.size = 0
        self.overflow = False
