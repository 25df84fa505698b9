"""The stand-in's end of the X11 transport: its API window, the root window
property that announces it, and lines in and out as client messages."""

import array
import collections
import select
import sys

from Xlib import X, Xatom, display as xdisplay, error as xerror
from Xlib.protocol import event as xevent, request as xrequest

import framing

BEGIN_ATOM = "SKYPECONTROLAPI_MESSAGE_BEGIN"
MESSAGE_ATOM = "SKYPECONTROLAPI_MESSAGE"
INSTANCE_PROPERTY = "_SKYPE_INSTANCE"
# Partly received lines are kept per sending window; a flood of windows that
# never finish a line must not grow this for ever.
MAX_SENDERS = 64


def flush_fully(dpy):
    """Writes everything queued on the display. python-xlib's own flush()
    gives up after a single write when the socket is not writable at that
    instant, and the rest then waits for whatever call next happens to write:
    a caller that goes on to wait only for something to read (an answer to
    what it believes it sent) can wait for ever. What the server sends
    meanwhile is read as we go, so it is never kept waiting on us."""
    display = dpy.display
    while True:
        dpy.flush()
        if not display.data_send and not display.request_queue:
            return
        select.select([display.socket], [display.socket], [], 1.0)


def _payload_bytes(data):
    """The 20 raw bytes of a client message, whatever format it claims."""
    fmt, value = data
    if isinstance(value, (bytes, bytearray)):
        return bytes(value)
    if isinstance(value, array.array):
        return value.tobytes()
    if isinstance(value, str):
        return value.encode("latin-1", "replace")
    return None


class XTransport:
    """on_line(sender_window_id, bytes) is called for every complete line;
    on_dropped(sender_window_id, size) for a line that was too long; log(text)
    for diagnostics."""

    def __init__(self, display_name, on_line, on_dropped, log, on_window_error=None):
        self.dpy = xdisplay.Display(display_name)
        self.dpy.set_error_handler(self._x_error)
        self.root = self.dpy.screen().root
        self.begin_atom = self.dpy.intern_atom(BEGIN_ATOM)
        self.message_atom = self.dpy.intern_atom(MESSAGE_ATOM)
        self.instance_atom = self.dpy.intern_atom(INSTANCE_PROPERTY)
        self.window = None
        self.on_line = on_line
        self.on_dropped = on_dropped
        self.on_window_error = on_window_error
        self.log = log
        self.x_errors = 0
        self._senders = collections.OrderedDict()

    # -- the API window -------------------------------------------------------

    def open_window(self):
        """Creates a fresh API window, publishes it and returns its id."""
        self.close_window()
        win = self.root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
        win.set_wm_name("stand-in API window")
        self.root.change_property(self.instance_atom, Xatom.WINDOW, 32, [win.id])
        # Wait until the server has done it, so whoever hears of the window next
        # (READY on stdout, a control reply) finds the property set.
        self.dpy.sync()
        self.window = win
        return win.id

    def close_window(self):
        """Withdraws the announcement and destroys the API window, if any."""
        if self.window is None:
            return
        win, self.window = self.window, None
        self._senders.clear()
        try:
            # Leave the property alone when something else has announced itself since.
            prop = self.root.get_full_property(self.instance_atom, Xatom.WINDOW)
            if prop is not None and prop.format == 32 and list(prop.value[:1]) == [win.id]:
                self.root.delete_property(self.instance_atom)
            # Destroyed without handing its id back to the allocator: a window
            # made later gets a new id, as a restarted client's would.
            xrequest.DestroyWindow(display=self.dpy.display, window=win.id)
            self.dpy.sync()
        except xerror.ConnectionClosedError:
            raise
        except Exception as exc:  # the server may refuse; nothing to clean up then
            self.log(f"could not withdraw the API window: {exc}")

    @property
    def window_id(self):
        return self.window.id if self.window is not None else 0

    # -- sending --------------------------------------------------------------

    def send_line(self, dest, data):
        for index, piece in enumerate(framing.split_line(data)):
            self.send_event(dest, piece, index == 0)
            # python-xlib copies its whole output buffer on every partial write;
            # flushing as we go keeps a long line from costing quadratic time.
            if index % 256 == 255:
                flush_fully(self.dpy)

    def send_event(self, dest, piece, begin):
        if self.window is None:
            return
        atom = self.begin_atom if begin else self.message_atom
        ev = xevent.ClientMessage(window=self.window.id, client_type=atom,
                                  data=(8, bytes(piece).ljust(framing.CHUNK, b"\0")))
        self.dpy.send_event(dest, ev, event_mask=X.NoEventMask, propagate=False)

    def flush(self):
        flush_fully(self.dpy)

    # -- receiving ------------------------------------------------------------

    def fileno(self):
        return self.dpy.fileno()

    def pending(self):
        return self.dpy.pending_events()

    def process_pending(self):
        """Handles every event already readable without blocking."""
        while self.dpy.pending_events():
            self._handle(self.dpy.next_event())

    def _handle(self, ev):
        if ev.type != X.ClientMessage or self.window is None:
            return
        if ev.client_type == self.begin_atom:
            begin = True
        elif ev.client_type == self.message_atom:
            begin = False
        else:
            self.log(f"ignored client message of type {ev.client_type}")
            return
        sender = getattr(ev.window, "id", ev.window)
        if not isinstance(sender, int) or sender in (0, self.window.id, self.root.id):
            # Answering such an event would go to ourselves or nowhere.
            self.log(f"ignored event from window {sender!r}")
            return
        payload = _payload_bytes(ev.data)
        if payload is None:
            return
        assembler = self._senders.get(sender)
        if assembler is None:
            assembler = self._senders[sender] = framing.Reassembler()
            while len(self._senders) > MAX_SENDERS:
                self._senders.popitem(last=False)
        else:
            self._senders.move_to_end(sender)
        result = assembler.feed(payload, begin)
        if result is None:
            return
        del self._senders[sender]
        if isinstance(result, framing.Dropped):
            self.on_dropped(sender, result.size)
        else:
            self.on_line(sender, result)

    def _x_error(self, err, request):
        # python-xlib only prints what a handler raises, so a fault here would
        # pass unnoticed; keep it simple.
        self.x_errors += 1
        resource = getattr(err, "resource_id", 0)
        resource = int(getattr(resource, "id", resource) or 0)
        self.log(f"X error {type(err).__name__} (resource 0x{resource:x})")
        if isinstance(err, xerror.BadWindow) and self.on_window_error:
            self.on_window_error(resource)

    def close(self):
        try:
            self.close_window()
            self.dpy.close()
        except Exception as exc:
            print(f"skype stand-in: closing the display: {exc}", file=sys.stderr)
