"""Whole-program figures beside the stand-in Skype client on a private Xvfb:
the time from process start to the main window shown (median of three
starts), and the CPU time the program uses while attached to an idle client
(default 30 seconds; TESSAVO_BENCH_IDLE_SECONDS changes it). The stand-in's
own CPU time over the same period is printed as a reference.
TESSAVO_BENCH_SHORT=1: one start and 2 idle seconds.

    /usr/bin/python3 bench/app/startup_idle.py [path/to/tessavo]
"""
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
TITLE = "Tessavo Varenth for Skype"
SHORT = os.environ.get("TESSAVO_BENCH_SHORT") == "1"


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    # utime and stime are fields 14 and 15 of the whole line.
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def start_stand_in(home):
    transcript = os.path.join(home, "skype.jsonl")
    skype = subprocess.Popen(
        ["/usr/bin/python3", os.path.join(ROOT, "sim", "skype", "skype_client.py"),
         "--scenario", os.path.join(ROOT, "sim", "skype", "demo_scenario.json"), "--transcript", transcript],
        stdout=subprocess.PIPE)
    if not skype.stdout.readline().startswith(b"READY"):
        raise SystemExit("stand-in did not start")
    return skype, transcript


def stop(proc):
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(timeout=20)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def attached(transcript):
    try:
        with open(transcript, encoding="utf-8") as f:
            return any(json.loads(line).get("line") == "SEARCH FRIENDS" for line in f if line.strip())
    except FileNotFoundError:
        return False


def run_once(program, idle_seconds):
    import xwindows

    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ, HOME=home, TMPDIR=home, TESSAVO_SERVICE_ADDRESS="127.0.0.1:9")
        skype, transcript = start_stand_in(home)
        dpy = xwindows.open_display()
        started = time.monotonic()
        proc = subprocess.Popen([program], env=env, stderr=subprocess.DEVNULL)
        try:
            shown = None
            while time.monotonic() - started < 60:
                if any(name == TITLE for _, name in xwindows.top_level_windows(dpy)):
                    shown = time.monotonic() - started
                    break
                time.sleep(0.005)
            if shown is None:
                raise SystemExit("main window did not appear")
            if not idle_seconds:
                return shown, None, None
            deadline = time.monotonic() + 30
            while not attached(transcript) and time.monotonic() < deadline:
                time.sleep(0.1)
            time.sleep(1 if SHORT else 6)  # the contact refresh and its rebuild are over
            program_before, skype_before = cpu_seconds(proc.pid), cpu_seconds(skype.pid)
            time.sleep(idle_seconds)
            program_cpu = cpu_seconds(proc.pid) - program_before
            skype_cpu = cpu_seconds(skype.pid) - skype_before
            return shown, program_cpu, skype_cpu
        finally:
            stop(proc)
            stop(skype)


def inner(program):
    idle_seconds = float(os.environ.get("TESSAVO_BENCH_IDLE_SECONDS", "2" if SHORT else "30"))
    starts = [run_once(program, 0)[0] for _ in range(0 if SHORT else 2)]
    shown, program_cpu, skype_cpu = run_once(program, idle_seconds)
    starts.append(shown)
    print(f"start-up to main window shown: median {statistics.median(starts) * 1000:.0f} ms "
          f"(runs: {', '.join(f'{s * 1000:.0f}' for s in starts)} ms)")
    print(f"idle, attached, {idle_seconds:.0f} s: program {program_cpu:.3f} s CPU = "
          f"{100 * program_cpu / idle_seconds:.3f}% of one core (target < 0.2%)")
    print(f"reference, the stand-in client over the same time: {skype_cpu:.3f} s CPU = "
          f"{100 * skype_cpu / idle_seconds:.3f}% of one core")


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
