"""Quitting never waits: the real program is busy (a translation stuck on a
service that accepts and never answers, the update check waiting on a silent
update server, another translation queued behind the first) when SIGTERM or
SIGINT arrives, or when its X server goes away (a desktop session that ends
without signalling its programs). The process must end promptly, with the
settings saved. The bound asserted is generous; bench/app/quit_latency.py
measures the real figure."""
import os
import signal
import subprocess
import sys
import tempfile
import time

from session import Session, WebServices, read_jsonl, stop, wait_until

LIMIT = 3.0  # seconds; the aim is well under one
SETTINGS = {
    "EnableTranslation": 1, "Translator": 0, "GoogleFromLang": "en", "GoogleToLang": "de",
    "SkypeIntegration": 0, "TranslateIncoming": 0, "EnableRobot": 0, "SpeechVoice": 0,
    "LastUpdateCheck": 0, "ManualUpdateCheck": 0,
}


class PrivateXvfb:
    """An X server of the test's own, on the first free display number."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                                      "-nolisten", "tcp"], pass_fds=(write_end,), stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as numbers:
            number = numbers.readline().strip()
        if not number:
            stop(self.proc)
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number

    def kill(self):
        self.proc.kill()
        self.proc.wait()


def busy_session(program, services, env_extra=None):
    """A session whose job processor is held by a silent service, with a job
    queued behind it and the update check under way."""
    session = Session(program, services, SETTINGS, env_extra=env_extra)
    session.control("type alice Hello")
    session.control("type alice Goodbye")
    # Both the translation and the update check have reached the silent services.
    if not wait_until(lambda: {"google", "update"} <= {r["endpoint"] for r in services.requests()}, 20):
        session.close()
        raise AssertionError(f"the services were never asked: {services.requests()}")
    return session


def quit_with(session, end):
    """Calls `end()` to make the busy program quit; the time it took to end."""
    settings_file = os.path.join(session.home, "TessavoVarenth", "TessavoVarenth.ini")
    before = os.path.getmtime(settings_file)
    with open(settings_file, "a") as f:
        f.write("")  # the file as written by the test
    start = time.monotonic()
    end()
    try:
        code = session.program.wait(timeout=30)
    except Exception:
        raise AssertionError("the program did not end within 30 s")
    took = time.monotonic() - start
    assert code == 0, f"exit code {code}"
    assert took < LIMIT, f"quitting took {took:.2f} s"
    with open(settings_file) as f:
        saved = f.read().splitlines()
    # The program writes every key; the test's file had only a few.
    assert "MenuLanguage=AUTO DETECT" in saved or any(l.startswith("MenuLanguage=") for l in saved), saved
    assert os.path.getmtime(settings_file) >= before
    # Nothing of the stuck translation reached the chat.
    assert not session.received("SET CHATMESSAGE"), session.received("SET CHATMESSAGE")
    return took


def main():
    program = sys.argv[1]
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        services = WebServices(folder, ["--no-apertium", "--misbehave", "google=hang",
                                        "--misbehave", "update=hang", "--hang-seconds", "120"])
        try:
            for name in ("SIGTERM", "SIGINT", "the X server going away"):
                xvfb = PrivateXvfb() if name.startswith("the X server") else None
                session = busy_session(program, services, {"DISPLAY": xvfb.display} if xvfb else None)
                try:
                    end = xvfb.kill if xvfb else lambda: session.program.send_signal(getattr(signal, name))
                    took = quit_with(session, end)
                    print(f"quit e2e: {name} under load ended in {took:.2f} s")
                except AssertionError as error:
                    print(f"quit e2e: {name}: FAILED: {error}")
                    failures += 1
                finally:
                    session.close()
                    if xvfb:
                        xvfb.kill()
                os.truncate(services.log, 0)
        finally:
            services.close()
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
