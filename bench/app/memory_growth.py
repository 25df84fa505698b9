"""Resident size of the whole program while messages keep arriving: the
program attached to the stand-in Skype client on a private Xvfb, every
feature that would send a request switched off, and incoming messages
delivered one after another. Prints the resident size after attaching, after
20,000 and after 200,000 messages, side by side (target: the last two within
5 %). About two to ten minutes, depending on the machine;
TESSAVO_BENCH_MESSAGES="2000,20000" changes the two counts (200,400 with
TESSAVO_BENCH_SHORT=1).

    /usr/bin/python3 bench/app/memory_growth.py [path/to/tessavo]
"""
import os
import re
import socket
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
TITLE = "Tessavo Varenth for Skype"
# Messages delivered but not yet asked about; more would pile up in the
# program's X queue and measure that instead of what the program keeps.
IN_FLIGHT = 200
SENDERS = ["alice", "bruno", "chen", "dora", "erik.sand"]
PROGRESS_EVERY = 20000


def resident_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


class Transcript:
    """Reads the stand-in's transcript through a pipe (nothing lands on disk)
    and keeps the highest message id whose body the program asked for."""

    BODY = re.compile(r'"dir": "recv", "line": "GET CHATMESSAGE (\d+) BODY"')

    def __init__(self, path):
        os.mkfifo(path)
        self.path = path
        self.highest = 0
        self.attached = False
        self.lock = threading.Condition()
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()

    def _read(self):
        with open(self.path, encoding="utf-8", errors="replace") as pipe:
            for line in pipe:
                match = self.BODY.search(line)
                with self.lock:
                    if match:
                        self.highest = max(self.highest, int(match.group(1)))
                        self.lock.notify_all()
                    elif '"line": "SEARCH FRIENDS"' in line:
                        self.attached = True
                        self.lock.notify_all()

    def wait(self, predicate, timeout):
        with self.lock:
            return self.lock.wait_for(predicate, timeout)


class Control:
    """One connection to the stand-in's control socket; commands go in batches."""

    def __init__(self, path):
        self.sock = socket.socket(socket.AF_UNIX)
        deadline = time.monotonic() + 30
        while True:
            try:
                self.sock.connect(path)
                break
            except OSError:
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.05)
        self.replies = self.sock.makefile("r", encoding="utf-8")

    def batch(self, commands):
        commands = list(commands)
        self.sock.sendall("".join(c + "\n" for c in commands).encode("utf-8"))
        return [self.replies.readline().strip() for _ in commands]


def stop(proc):
    if proc is not None and proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(timeout=20)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def settle(pid):
    """Waits until the program has handled what it was given: its CPU time
    stops moving for a second."""
    last = cpu_seconds(pid)
    for _ in range(120):
        time.sleep(1)
        now = cpu_seconds(pid)
        if now - last < 0.02:
            return
        last = now


def inner(program, counts):
    import xwindows

    with tempfile.TemporaryDirectory() as home:
        folder = os.path.join(home, "TessavoVarenth")
        os.makedirs(folder)
        with open(os.path.join(folder, "TessavoVarenth.ini"), "w") as f:
            f.write("EnableTranslation=0\nTranslateIncoming=0\nEnableRobot=0\nSpeechVoice=0\n"
                    "ManualUpdateCheck=1\n")
        env = dict(os.environ, HOME=home, TMPDIR=home, TESSAVO_SERVICE_ADDRESS="127.0.0.1:9")
        transcript = Transcript(os.path.join(home, "transcript"))
        control_path = os.path.join(home, "skype.sock")
        skype = subprocess.Popen(
            ["/usr/bin/python3", os.path.join(ROOT, "sim", "skype", "skype_client.py"),
             "--scenario", os.path.join(ROOT, "sim", "skype", "demo_scenario.json"),
             "--transcript", transcript.path, "--control", control_path,
             # Each chat keeps its newest messages only: the list of a chat's
             # messages the program asks for at every new one stays short, so
             # the run measures the program rather than an ever longer reply.
             "--history", "50"],
            stdout=subprocess.PIPE, env=env)
        proc = None
        try:
            if not skype.stdout.readline().startswith(b"READY"):
                raise SystemExit("stand-in did not start")
            proc = subprocess.Popen([program], env=env, stderr=subprocess.DEVNULL)
            if xwindows.wait_for_window(xwindows.open_display(), TITLE) is None:
                raise SystemExit("main window did not appear")
            if not transcript.wait(lambda: transcript.attached, 60):
                raise SystemExit("the program did not attach")
            settle(proc.pid)
            figures = [("attached, no messages", 0, resident_kib(proc.pid), 0.0)]

            control = Control(control_path)
            delivered = 0
            first_id = None
            started = time.monotonic()
            for target in counts:
                while delivered < target:
                    size = min(IN_FLIGHT // 2, target - delivered)
                    replies = control.batch(
                        f"deliver {SENDERS[(delivered + i) % len(SENDERS)]} Message {delivered + i}: "
                        f"an ordinary line of chat text, about as long as most."
                        for i in range(size))
                    last_id = int(replies[-1].split()[1])
                    if first_id is None:
                        first_id = int(replies[0].split()[1])
                    delivered += size
                    if delivered % PROGRESS_EVERY == 0:
                        print(f"  {delivered:,} messages delivered: {resident_kib(proc.pid) / 1024:.1f} MB resident, "
                              f"{time.monotonic() - started:.0f} s", flush=True)
                    # Keep at most IN_FLIGHT messages ahead of the program.
                    behind = last_id - IN_FLIGHT // 2
                    if not transcript.wait(lambda: transcript.highest >= behind, 120):
                        raise SystemExit(f"the program stopped reading at message {transcript.highest}")
                if not transcript.wait(lambda: transcript.highest >= last_id, 120):
                    raise SystemExit("the program did not ask for the last message")
                settle(proc.pid)
                figures.append((f"after {target:,} messages", target, resident_kib(proc.pid),
                                time.monotonic() - started))
                print(f"{target:,} messages: program {cpu_seconds(proc.pid):.1f} s CPU, "
                      f"stand-in {cpu_seconds(skype.pid):.1f} s CPU", flush=True)
            control.batch(["quit"])
        finally:
            stop(proc)
            stop(skype)

    print(f"{'':28}{'resident':>12}{'elapsed':>10}")
    for label, _, kib, elapsed in figures:
        print(f"{label:28}{kib / 1024:>9.1f} MB{elapsed:>9.0f} s")
    small, large = figures[1][2], figures[2][2]
    print(f"{figures[1][1]:,} vs {figures[2][1]:,} messages: {small / 1024:.1f} MB vs {large / 1024:.1f} MB, "
          f"{100 * (large - small) / small:+.1f} % (target within 5 %)")


def main():
    program = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "tessavo"))
    default = "200,400" if os.environ.get("TESSAVO_BENCH_SHORT") == "1" else "20000,200000"
    counts = [int(n) for n in os.environ.get("TESSAVO_BENCH_MESSAGES", default).split(",")]
    if len(counts) != 2 or not 0 < counts[0] < counts[1]:
        raise SystemExit("TESSAVO_BENCH_MESSAGES takes two increasing counts, e.g. 20000,200000")
    if os.environ.get("TESSAVO_BENCH_INNER"):
        inner(program, counts)
        return
    env = dict(os.environ, TESSAVO_BENCH_INNER="1")
    sys.exit(subprocess.call([os.path.join(ROOT, "scripts", "with-xvfb"), "/usr/bin/python3",
                              os.path.abspath(__file__), program], env=env))


if __name__ == "__main__":
    main()
