"""Time from SIGTERM to the end of the process, beside the stand-in Skype client
and the stand-in web services on a private Xvfb, in three situations (median of
five quits each; target under 200 ms):

  (a) nothing running: attached and idle, the update check done;
  (b) a translation stuck on a service that accepts and never answers;
  (c) a worker asleep: the start-up update check in its 2 s pause.

TESSAVO_BENCH_SHORT=1: one quit each.

    /usr/bin/python3 bench/app/quit_latency.py [path/to/tessavo]
"""
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
os.environ.setdefault("TESSAVO_SOURCE_DIR", ROOT)

RUNS = 1 if os.environ.get("TESSAVO_BENCH_SHORT") == "1" else 5
SETTINGS = {
    "EnableTranslation": 1, "Translator": 0, "GoogleFromLang": "en", "GoogleToLang": "de",
    "SkypeIntegration": 0, "TranslateIncoming": 0, "EnableRobot": 0, "SpeechVoice": 0,
}


def one_quit(program, services, settings, prepare):
    from session import Session
    session = Session(program, services, settings)
    try:
        prepare(session)
        start = time.monotonic()
        session.program.send_signal(signal.SIGTERM)
        session.program.wait(timeout=60)
        return time.monotonic() - start
    finally:
        session.close()


def inner(program):
    from session import WebServices, wait_until
    with tempfile.TemporaryDirectory() as folder:
        services = WebServices(folder, ["--no-apertium", "--misbehave", "google=hang", "--hang-seconds", "120"])
        try:
            def idle(session):
                # The start-up check has asked and been answered.
                wait_until(lambda: any(r["endpoint"] == "update" for r in services.requests()), 20)
                time.sleep(0.5)

            def stuck(session):
                before = sum(r["endpoint"] == "google" for r in services.requests())
                session.control("type alice Hello")
                wait_until(lambda: sum(r["endpoint"] == "google" for r in services.requests()) > before, 20)

            def asleep(session):
                pass  # the session is up well within the check's 2 s pause

            cases = [
                ("(a) nothing running", dict(SETTINGS, LastUpdateCheck=0), idle),
                ("(b) request stuck on a silent service", dict(SETTINGS, LastUpdateCheck=0), stuck),
                ("(c) update check asleep in its pause", dict(SETTINGS, LastUpdateCheck=0), asleep),
            ]
            for name, settings, prepare in cases:
                times = [one_quit(program, services, settings, prepare) for _ in range(RUNS)]
                median = statistics.median(times)
                print(f"SIGTERM to exit, {name}: median {1000 * median:.0f} ms "
                      f"(min {1000 * min(times):.0f}, max {1000 * max(times):.0f}; target < 200 ms)")
        finally:
            services.close()


def main():
    program = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "tessavo"))
    if os.environ.get("TESSAVO_BENCH_INNER"):
        inner(program)
        return
    env = dict(os.environ, TESSAVO_BENCH_INNER="1")
    sys.exit(subprocess.call([os.path.join(ROOT, "scripts", "with-xvfb"), "/usr/bin/python3",
                              os.path.abspath(__file__), program], env=env))


if __name__ == "__main__":
    main()
