"""The real program's debug log: with TESSAVO_DEBUG=1 the Skype link's trace
lines reach standard error, each with a time stamp; without it they do not."""
import os
import re
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
from testlib import read, read_jsonl, stop, wait_until  # noqa: E402

SOURCE = os.environ.get("TESSAVO_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
TRACE_LINE = re.compile(r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} (Status|Skype_x11|Net): ", re.M)
CONNECTED = re.compile(r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} Status: Connected to Skype$", re.M)


def asked_for_details(transcript):
    # A contact's details are asked for only after the receive thread handled
    # the friends list, so the link's "Connected" trace lies before this.
    return any(entry["dir"] == "recv" and entry["line"].startswith("GET USER ")
               for entry in read_jsonl(transcript))


def run(program, debug):
    """Runs the program beside the stand-in client until it has attached and
    handled a reply; returns what it wrote to standard error."""
    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ, HOME=home, TMPDIR=home, TESSAVO_SERVICE_ADDRESS="127.0.0.1:9")
        env.pop("TESSAVO_DEBUG", None)
        if debug:
            env["TESSAVO_DEBUG"] = "1"
        transcript = os.path.join(home, "skype.jsonl")
        errors = os.path.join(home, "stderr.txt")
        skype = subprocess.Popen(
            ["/usr/bin/python3", os.path.join(SOURCE, "sim", "skype", "skype_client.py"),
             "--scenario", os.path.join(SOURCE, "sim", "skype", "demo_scenario.json"),
             "--transcript", transcript], stdout=subprocess.PIPE, env=env)
        proc = None
        try:
            assert skype.stdout.readline().startswith(b"READY"), "stand-in did not start"
            with open(errors, "wb") as sink:
                proc = subprocess.Popen([program], env=env, stderr=sink)
            if debug:
                assert wait_until(lambda: CONNECTED.search(read(errors)), 60), \
                    "no time-stamped trace line: " + read(errors)[-2000:]
            assert wait_until(lambda: asked_for_details(transcript), 60), "never attached"
            proc.send_signal(signal.SIGTERM)
            assert proc.wait(timeout=30) == 0
            return read(errors)
        finally:
            stop(proc)
            stop(skype)


def main():
    program = sys.argv[1]
    failures = 0
    for debug in (True, False):
        try:
            text = run(program, debug)
            traced = TRACE_LINE.findall(text)
            if debug:
                assert "Skype_x11" in traced, "no line of the X11 transport"
            else:
                assert not traced, "trace lines without TESSAVO_DEBUG: " + text[-2000:]
            print(f"debug log ({'on' if debug else 'off'}): passed")
        except AssertionError as error:
            print(f"debug log ({'on' if debug else 'off'}): FAILED: {error}")
            failures += 1
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
