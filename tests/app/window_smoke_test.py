"""The program opens its main window on the X display and ends when it is closed."""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
import xwindows  # noqa: E402

TITLE = "Tessavo Varenth for Skype"


def main():
    program = sys.argv[1]
    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ, HOME=home, TMPDIR=home)
        proc = subprocess.Popen([program], env=env)
        try:
            dpy = xwindows.open_display()
            win = xwindows.wait_for_window(dpy, TITLE)
            assert win is not None, "main window did not appear"
            geometry = win.get_geometry()
            assert geometry.width >= 700 and geometry.height >= 480, geometry
            xwindows.request_close(dpy, win)
            code = proc.wait(timeout=30)
            assert code == 0, f"exit code {code}"
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main()
