"""The real program beside the stand-in Skype client on a private X display:
it attaches; without a notification area its close box minimises the window,
with one it hides it; a second start brings the running window to the front
and ends; SIGTERM runs the quit sequence, which saves the settings. Settings
out of range start the program all the same."""
import os
import select
import signal
import socket
import subprocess
import sys
import tempfile
import time

from Xlib import X

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
import xwindows  # noqa: E402
from testlib import read_jsonl, stop, wait_until  # noqa: E402

TITLE = "Tessavo Varenth for Skype"
SOURCE = os.environ.get("TESSAVO_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))


def window_shown(dpy):
    return any(name == TITLE for _, name in xwindows.top_level_windows(dpy))


def wait_for_event(dpy, predicate, timeout=15.0):
    """True once an event on `dpy` satisfies `predicate`."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        while dpy.pending_events():
            if predicate(dpy.next_event()):
                return True
        select.select([dpy], [], [], 0.1)
    return False


def above(dpy, upper, lower):
    """Whether window `upper` is stacked above `lower` (both children of the root)."""
    order = [w.id for w in dpy.screen().root.query_tree().children]
    return upper.id in order and lower.id in order and order.index(upper.id) > order.index(lower.id)


def claim_notification_area(dpy):
    """Becomes the screen's notification area, as a desktop panel does."""
    owner = dpy.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
    owner.set_selection_owner(dpy.intern_atom(f"_NET_SYSTEM_TRAY_S{dpy.get_default_screen()}"), X.CurrentTime)
    dpy.sync()
    return owner


def main():
    program = sys.argv[1]
    failures = 0
    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ, HOME=home, TMPDIR=home, TESSAVO_SERVICE_ADDRESS="127.0.0.1:9")
        folder = os.path.join(home, "TessavoVarenth")
        os.makedirs(folder)
        settings_file = os.path.join(folder, "TessavoVarenth.ini")
        with open(settings_file, "w") as f:
            f.write("SkypeIntegration=7\nProxyType=-1\nSpeechVoice=500\nTranslator=99\nShowTranslit=1\n")
        # What an abrupt end of an earlier run may leave: a lock file naming a
        # process id that is now another program's, and a socket nobody serves.
        sleeper = subprocess.Popen(["sleep", "600"])
        with open(os.path.join(folder, "instance.lock"), "w") as f:
            f.write(f"{sleeper.pid}\n")
        left_over = socket.socket(socket.AF_UNIX)
        left_over.bind(os.path.join(folder, "instance.socket"))
        left_over.close()
        transcript = os.path.join(home, "skype.jsonl")
        skype = subprocess.Popen(
            ["/usr/bin/python3", os.path.join(SOURCE, "sim", "skype", "skype_client.py"),
             "--scenario", os.path.join(SOURCE, "sim", "skype", "demo_scenario.json"),
             "--transcript", transcript], stdout=subprocess.PIPE, env=env)
        proc = None
        try:
            assert skype.stdout.readline().startswith(b"READY"), "stand-in did not start"
            errors = os.path.join(home, "stderr.log")
            with open(errors, "w") as err:
                proc = subprocess.Popen([program], env=env, stderr=err)
            dpy = xwindows.open_display()
            win = xwindows.wait_for_window(dpy, TITLE)
            assert win is not None, "main window did not appear"
            geometry = win.get_geometry()
            assert geometry.width >= 700 and geometry.height >= 480, geometry

            # Attached: the handshake and the contact refresh reached the client.
            assert wait_until(lambda: any(e["dir"] == "recv" and e["line"] == "SEARCH FRIENDS"
                                          for e in read_jsonl(transcript))), "never asked for friends"
            assert any(e["line"] == "NAME Tessavo" for e in read_jsonl(transcript))
            # Shown and laid out without the toolkit complaining (a control
            # allocated before its page was sized makes GTK warn).
            with open(errors, encoding="utf-8", errors="replace") as f:
                toolkit = [line for line in f if "Gtk-" in line or "GLib-" in line]
            assert not toolkit, "toolkit warnings at start-up: " + "".join(toolkit)

            # No notification area (no panel on this display): the close box
            # asks the window manager to minimise the window (ICCCM
            # WM_CHANGE_STATE to IconicState) instead of hiding it for good.
            root = dpy.screen().root
            root.change_attributes(event_mask=X.SubstructureNotifyMask)
            change_state = dpy.intern_atom("WM_CHANGE_STATE")
            dpy.sync()
            xwindows.request_close(dpy, win)
            assert wait_for_event(dpy, lambda e: e.type == X.ClientMessage and e.window.id == win.id
                                  and e.client_type == change_state and e.data[1][0] == 3), \
                "close box did not minimise the window"
            assert window_shown(dpy), "window hidden with no notification area to bring it back"

            # A second start brings the running window to the front and ends.
            cover = root.create_window(0, 0, 2000, 2000, 0, X.CopyFromParent, override_redirect=True)
            cover.map()
            dpy.sync()
            assert above(dpy, cover, win)
            second = subprocess.run([program], env=env, timeout=30)
            assert second.returncode == 0, f"second instance exit code {second.returncode}"
            assert wait_until(lambda: above(dpy, win, cover), 15), "second start did not raise the window"
            cover.destroy()
            assert proc.poll() is None, "program ended"

            # With a notification area the close box hides the window, and a
            # second start shows it again.
            panel = claim_notification_area(dpy)
            xwindows.request_close(dpy, win)
            assert wait_until(lambda: not window_shown(dpy), 15), "window still shown after close box"
            second = subprocess.run([program], env=env, timeout=30)
            assert second.returncode == 0, f"second instance exit code {second.returncode}"
            assert wait_until(lambda: window_shown(dpy), 15), "second start did not show the hidden window"
            panel.destroy()
            dpy.sync()

            # SIGTERM: the quit sequence without the question, settings saved.
            before = os.path.getmtime(settings_file)
            proc.send_signal(signal.SIGTERM)
            code = proc.wait(timeout=30)
            assert code == 0, f"exit code {code}"
            with open(settings_file) as f:
                saved = f.read()
            assert os.path.getmtime(settings_file) >= before
            for line in ("SkypeIntegration=1", "ProxyType=0", "Translator=0", "ShowTranslit=1", "SpeechVoice=500"):
                assert line in saved.splitlines(), f"{line} not in saved settings"
            print("window smoke: passed")
        except AssertionError as error:
            print(f"window smoke: FAILED: {error}")
            failures += 1
        finally:
            stop(proc)
            stop(skype)
            stop(sleeper)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
