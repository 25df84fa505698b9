"""Helpers for end-to-end tests that look at the program's windows on an X display."""
import time

from Xlib import X, display as xdisplay


def top_level_windows(dpy):
    """Every window below the root with a name, as (window, name) pairs."""
    found = []
    stack = [dpy.screen().root]
    while stack:
        win = stack.pop()
        try:
            children = win.query_tree().children
        except Exception:  # a window may vanish while we walk
            continue
        for child in children:
            try:
                name = child.get_wm_name()
                attrs = child.get_attributes()
            except Exception:
                continue
            if name and attrs.map_state == X.IsViewable:
                found.append((child, name if isinstance(name, str) else name.decode("utf-8", "replace")))
            stack.append(child)
    return found


def wait_for_window(dpy, title, timeout=30.0):
    """The first mapped window whose name is `title`, or None after `timeout` seconds."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        for win, name in top_level_windows(dpy):
            if name == title:
                return win
        time.sleep(0.1)
    return None


def request_close(dpy, win):
    """Asks the window to close, as a window manager's close box does."""
    from Xlib.protocol import event

    wm_protocols = dpy.intern_atom("WM_PROTOCOLS")
    wm_delete = dpy.intern_atom("WM_DELETE_WINDOW")
    ev = event.ClientMessage(window=win, client_type=wm_protocols,
                             data=(32, [wm_delete, X.CurrentTime, 0, 0, 0]))
    win.send_event(ev, event_mask=X.NoEventMask)
    dpy.sync()  # a round trip: python-xlib's flush() may leave the request unsent


def open_display():
    return xdisplay.Display()
