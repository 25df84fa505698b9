"""Drives the program's main window as a user at the keyboard would, through
the X server's XTEST extension: for end-to-end tests and the demo. Keystrokes
go to the window under the pointer (no window manager runs under Xvfb).

    /usr/bin/python3 tests/support/keyboard.py broadcast GROUP_STEPS TEXT
"""
import sys
import time

from Xlib import X, XK
from Xlib.ext import xtest

import xwindows

TITLE = "Tessavo Varenth for Skype"
MASS_MESSAGE_PAGE = 4  # tabs to the right of the first page
NAMES = {"\n": "Return", " ": "space", "<": "less", ">": "greater", ",": "comma", "!": "exclam", ".": "period",
         "(": "parenleft", ")": "parenright", "?": "question", "'": "apostrophe", "-": "minus"}


class Keyboard:
    def __init__(self, dpy, pause=0.08):
        self.dpy = dpy
        self.pause = pause

    def _settle(self):
        self.dpy.sync()
        time.sleep(self.pause)

    def key(self, name, *modifiers):
        codes = [self.dpy.keysym_to_keycode(XK.string_to_keysym(m)) for m in modifiers]
        code = self.dpy.keysym_to_keycode(XK.string_to_keysym(name))
        for c in codes:
            xtest.fake_input(self.dpy, X.KeyPress, c)
        xtest.fake_input(self.dpy, X.KeyPress, code)
        xtest.fake_input(self.dpy, X.KeyRelease, code)
        for c in reversed(codes):
            xtest.fake_input(self.dpy, X.KeyRelease, c)
        self._settle()

    def type(self, text):
        for ch in text:
            name = NAMES.get(ch, ch)
            sym = XK.string_to_keysym(name)
            code = self.dpy.keysym_to_keycode(sym)
            shifted = self.dpy.keycode_to_keysym(code, 0) != sym
            self.key(name, *(("Shift_L",) if shifted else ()))

    def point(self, x, y):
        xtest.fake_input(self.dpy, X.MotionNotify, x=x, y=y)
        self._settle()

    def click(self):
        xtest.fake_input(self.dpy, X.ButtonPress, 1)
        xtest.fake_input(self.dpy, X.ButtonRelease, 1)
        self._settle()


def broadcast(dpy, text, group_steps=0):
    """Writes `text` on the "Mass message" page, picks the group `group_steps`
    entries below the first, and presses "Broadcast". False without the window."""
    window = xwindows.wait_for_window(dpy, TITLE)
    if window is None:
        return False
    geometry = window.get_geometry()
    keys = Keyboard(dpy)
    # The middle of the window is the page's text box.
    keys.point(geometry.x + geometry.width // 2, geometry.y + geometry.height // 2)
    for _ in range(MASS_MESSAGE_PAGE):
        keys.key("Next", "Control_L")
    for _ in range(group_steps):
        keys.key("Down")
    # The first click closes the group list if it opened, the second puts the cursor in the text box.
    keys.click()
    keys.click()
    keys.type(text)
    keys.key("Tab", "Control_L")  # on to "Broadcast"
    keys.key("space")
    return True


if __name__ == "__main__":
    if len(sys.argv) != 4 or sys.argv[1] != "broadcast":
        sys.exit(__doc__)
    sys.exit(0 if broadcast(xwindows.open_display(), sys.argv[3], int(sys.argv[2])) else 1)
