"""The plugin's cost on an outgoing IM, whole process, on a real XMPP server:
from the user's client handing a message to libpurple to the partner's client
receiving it, with the plugin translating outgoing messages through Apertium
(English to Spanish, the translation alone) against the plugin not loaded,
in the same run. Beside it, Apertium's own time for the same sentences
(`apertium eng-spa`, one process a sentence, start-up included).
Target: the plugin adds no more than Apertium's own time plus 1 ms (medians).
The plugin keeps its pipeline running between messages, so it pays Apertium's
start-up once, on the first message (the maximum with the plugin on).

Both clients are tests/purple/purple_chat_client, each a process signed in to
a prosody of this script's own on a loopback port; they stamp their lines with
CLOCK_MONOTONIC, which both processes share. The user sends one message every
few Apertium times, so that none waits behind the one before.
20 messages each way (3 with TESSAVO_BENCH_SHORT=1; TESSAVO_BENCH_MESSAGES
sets the count).

    /usr/bin/python3 bench/purple/send_latency.py
"""
import os
import pwd
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
BUILD = os.environ.get("TESSAVO_BUILD_DIR", os.path.join(ROOT, "build"))
SHORT = os.environ.get("TESSAVO_BENCH_SHORT") == "1"
MESSAGES = int(os.environ.get("TESSAVO_BENCH_MESSAGES", "3" if SHORT else "20"))
CLIENT = os.path.join(BUILD, "tests", "purple", "purple_chat_client")
PLUGIN = os.path.join(BUILD, "purple", "tessavo-varenth.so")
PREFS = "/plugins/core/tessavo-varenth/"
SENTENCES = [
    "Good morning, my friend",
    "How are you today?",
    "I will send you the papers tomorrow.",
    "The weather is nice in the city.",
    "Thank you for your help with the house.",
]


def sentence(i):
    return SENTENCES[i % len(SENTENCES)] + " (%d)" % i


def free_port():
    with socket.socket() as sock:
        sock.bind(("127.0.0.1", 0))
        return sock.getsockname()[1]


def accepts(port):
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=1):
            return True
    except OSError:
        return False


class Prosody:
    """A prosody of our own. Run as root it runs as the prosody user, so its
    folder must be traversable and its data folder belong to that user."""

    def __init__(self, folder):
        self.folder = folder
        data = os.path.join(folder, "data")
        os.makedirs(data)
        os.makedirs(os.path.join(folder, "certs"))
        self.as_root = os.geteuid() == 0
        if self.as_root:
            os.chmod(folder, 0o755)
            user = pwd.getpwnam("prosody")
            os.chown(data, user.pw_uid, user.pw_gid)
        self.port = free_port()
        self.config = os.path.join(folder, "prosody.cfg.lua")
        with open(self.config, "w", encoding="utf-8") as config:
            config.write(
                'pidfile = "%(d)s/data/prosody.pid"\n'
                'data_path = "%(d)s/data"\n'
                'certificates = "%(d)s/certs"\n'
                'log = { { levels = { min = "warn" }, to = "file", filename = "%(d)s/data/prosody.log" } }\n'
                'modules_enabled = { "roster"; "saslauth"; "disco"; "ping" }\n'
                'modules_disabled = { "s2s" }\n'
                "c2s_ports = { %(port)d }\n"
                'c2s_interfaces = { "127.0.0.1" }\n'
                "s2s_ports = { }\nhttp_ports = { }\nhttps_ports = { }\n"
                "c2s_require_encryption = false\n"
                "allow_unencrypted_plain_auth = true\n"
                'authentication = "internal_plain"\n'
                'VirtualHost "localhost"\n' % {"d": folder, "port": self.port})
        os.chmod(self.config, 0o644)
        self.process = None

    def register(self, user):
        subprocess.run(["prosodyctl", "--config", self.config, "register", user, "localhost",
                        "pw-" + user], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=60)

    def start(self):
        argv = ["prosody", "--config", self.config, "-F"]
        if self.as_root:
            argv = ["setpriv", "--reuid=prosody", "--regid=prosody", "--init-groups"] + argv
        self.process = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        end = time.monotonic() + 20
        while not accepts(self.port):
            if time.monotonic() > end:
                raise RuntimeError("prosody did not listen")
            time.sleep(0.05)

    def stop(self):
        if self.process is not None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


class Client:
    """One purple_chat_client with --timestamps; its lines as (ms, text). Its
    standard input is its command channel when `extra` has --commands-fd 0."""

    def __init__(self, folder, server, user, extra):
        self.dir = os.path.join(folder, user + "-%d" % time.monotonic_ns())
        os.makedirs(self.dir)
        argv = [CLIENT, "--dir", self.dir, "--jid", user + "@localhost", "--password", "pw-" + user,
                "--port", str(server.port), "--timestamps"] + extra
        self.process = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True)
        self.lines = []
        self.changed = threading.Condition()
        self.reader = threading.Thread(target=self.read, daemon=True)
        self.reader.start()

    def read(self):
        for line in self.process.stdout:
            stamp, _, text = line.rstrip("\n").partition(" ")
            with self.changed:
                self.lines.append((float(stamp), text))
                self.changed.notify_all()
        with self.changed:
            self.changed.notify_all()

    def wait_count(self, prefix, count, bound):
        end = time.monotonic() + bound
        with self.changed:
            while True:
                found = [line for line in self.lines if line[1].startswith(prefix)]
                if len(found) >= count:
                    return found
                left = end - time.monotonic()
                if left <= 0 or self.process.poll() is not None:
                    raise RuntimeError("%d of %d lines %r arrived: %r" % (len(found), count, prefix,
                                                                          self.lines[-5:]))
                self.changed.wait(left)

    def command(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def quit(self):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.reader.join(5)


def apertium_times():
    """Apertium's own time for each sentence, ms: `apertium eng-spa`, or the
    mode file in TESSAVO_APERTIUM_MODES when that names one (as the plugin)."""
    modes = os.environ.get("TESSAVO_APERTIUM_MODES")
    if modes and os.path.exists(os.path.join(modes, "eng-spa.mode")):
        with open(os.path.join(modes, "eng-spa.mode"), encoding="utf-8") as mode:
            argv = ["sh", "-c", mode.read().strip()]
    else:
        argv = ["apertium", "eng-spa"]
    times = []
    for i in range(MESSAGES):
        start = time.monotonic()
        subprocess.run(argv, input=sentence(i) + "\n", text=True, check=True,
                       stdout=subprocess.DEVNULL, timeout=60)
        times.append((time.monotonic() - start) * 1000)
    return times


def latencies(folder, server, plugin, interval_ms):
    """Send-to-receive times in ms, one per message, in the order sent."""
    partner = Client(folder, server, "partner", [])
    user = None
    try:
        partner.wait_count("signed-on", 1, 60)
        extra = ["--send-interval", str(interval_ms)]
        if plugin:
            extra += ["--plugin", PLUGIN]
            for pref in ("outgoing=b:1", "incoming=b:0", "service=i:6", "from=s:en", "to=s:es",
                         "mode=i:1"):
                extra += ["--pref", PREFS + pref]
        for i in range(MESSAGES):
            extra += ["--send", "partner@localhost", sentence(i)]
        user = Client(folder, server, "user", extra)
        bound = 60 + MESSAGES * interval_ms / 1000
        received = partner.wait_count("recv user@localhost", MESSAGES, bound)
        sent = user.wait_count("sent partner@localhost", MESSAGES, 10)
        for line in user.lines:
            # Each message is marked as being translated while it is held;
            # anything else the plugin says means a message went untranslated.
            if line[1].startswith("system:") and not line[1].startswith("system: Translating: "):
                raise RuntimeError("the plugin said: " + line[1])
        return [r[0] - s[0] for s, r in zip(sent, received)]
    finally:
        if user is not None:
            user.quit()
        partner.quit()


def main():
    for program in ("prosody", "prosodyctl", "apertium"):
        if shutil.which(program) is None:
            print("%s is not installed" % program)
            return 0
    if not os.path.exists("/usr/share/apertium/modes/eng-spa.mode"):
        print("apertium-eng-spa is not installed")
        return 0
    for built in (CLIENT, PLUGIN):
        if not os.path.exists(built):
            print("%s is not built (not installed)" % built)
            return 0
    if os.geteuid() == 0 and shutil.which("setpriv") is None:
        print("setpriv is not installed (needed to run prosody as its user)")
        return 0

    own = apertium_times()
    apertium = statistics.median(own)
    # Far enough apart that no message waits behind the one before.
    interval = max(500, int(apertium * 3))
    # Under a world-traversable folder: prosody may run as its own user.
    folder = tempfile.mkdtemp(prefix="tessavo-purple-bench-")
    server = Prosody(folder)
    try:
        server.register("user")
        server.register("partner")
        server.start()
        off = latencies(folder, server, False, interval)
        on = latencies(folder, server, True, interval)
    finally:
        server.stop()
        shutil.rmtree(folder, ignore_errors=True)

    off_median = statistics.median(off)
    on_median = statistics.median(on)
    added = on_median - off_median
    print("messages: %d each way, one every %d ms" % (MESSAGES, interval))
    print("send to receive, plugin off:            median %8.1f ms  (min %.1f, max %.1f)"
          % (off_median, min(off), max(off)))
    print("send to receive, plugin on (Apertium):  median %8.1f ms  (min %.1f, max %.1f)"
          % (on_median, min(on), max(on)))
    print("added by the plugin:                    median %8.1f ms" % added)
    print("apertium eng-spa alone, same sentences: median %8.1f ms  (min %.1f, max %.1f)"
          % (apertium, min(own), max(own)))
    print("target (added <= Apertium + 1 ms = %.1f ms): %s"
          % (apertium + 1, "holds" if added <= apertium + 1 else "missed by %.1f ms"
             % (added - apertium - 1)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
