"""One session of the real program beside the stand-in Skype client and the
stand-in web services, for the end-to-end tests and the latency benchmark.
Every process started here is ended by its process id."""
import json
import os
import socket
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
# The tests import these from here.
from testlib import free_port, read, read_jsonl, stop, wait_until  # noqa: E402,F401

SOURCE = os.environ.get("TESSAVO_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
PYTHON = "/usr/bin/python3"
SCENARIO = os.path.join(os.path.dirname(os.path.abspath(__file__)), "scenario.json")


class WebServices:
    """The stand-in web services on a free loopback port, logging requests."""

    def __init__(self, folder, extra=()):
        self.log = os.path.join(folder, "web.jsonl")
        self.proc = subprocess.Popen(
            [PYTHON, os.path.join(SOURCE, "sim", "web", "web_services.py"), "--port", "0", "--log", self.log,
             *extra], stdout=subprocess.PIPE, text=True)
        line = self.proc.stdout.readline()
        if not line.startswith("READY"):
            stop(self.proc)
            raise RuntimeError(f"web stand-in did not start: {line!r}")
        self.port = int(line.split()[1])
        self.address = f"127.0.0.1:{self.port}"

    def requests(self):
        return read_jsonl(self.log)

    def close(self):
        stop(self.proc)


class MicroSocks:
    """microsocks, a SOCKS5 server, on a free port with a user name and password."""

    def __init__(self, user, password):
        self.port = free_port()
        self.proc = subprocess.Popen(["/usr/bin/microsocks", "-i", "127.0.0.1", "-p", str(self.port), "-u", user,
                                      "-P", password], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if not wait_until(lambda: port_open(self.port), 10):
            stop(self.proc)
            raise RuntimeError("microsocks did not start")

    def close(self):
        stop(self.proc)


class TinyProxy:
    """tinyproxy, an HTTP proxy, on a free port with Basic authentication."""

    def __init__(self, folder, user, password):
        self.port = free_port()
        config = os.path.join(folder, "tinyproxy.conf")
        with open(config, "w") as f:
            f.write(f"Port {self.port}\nListen 127.0.0.1\nTimeout 30\nMaxClients 20\nAllow 127.0.0.1\n"
                    f"BasicAuth {user} {password}\nLogLevel Warning\nDisableViaHeader Yes\n")
        self.proc = subprocess.Popen(["/usr/bin/tinyproxy", "-d", "-c", config],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if not wait_until(lambda: port_open(self.port), 10):
            stop(self.proc)
            raise RuntimeError("tinyproxy did not start")

    def close(self):
        stop(self.proc)



def recording_player(work):
    """An mplayer configuration that plays to no device and exports what it
    decoded to a file, as proof that audio went through the player. Returns
    the folder for MPLAYER_HOME and the export file's path."""
    player_home = os.path.join(work, "mplayer")
    os.makedirs(player_home)
    exported = os.path.join(work, "exported-audio")
    with open(os.path.join(player_home, "config"), "w") as f:
        f.write(f"ao=null\naf=export={exported}\n")
    return player_home, exported


def port_open(port):
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=0.5):
            return True
    except OSError:
        return False


class Session:
    """A fresh HOME with the given settings, the stand-in Skype client and the
    program, attached and with its contacts known."""

    def __init__(self, program, services, settings, env_extra=None, scenario=None, stderr=None):
        # Looked up now, so that a test can set the module's SCENARIO for all its sessions.
        scenario = scenario or SCENARIO
        self.folder = tempfile.mkdtemp(prefix="tessavo-e2e-")
        self.home = self.folder
        os.makedirs(os.path.join(self.home, "TessavoVarenth"))
        with open(os.path.join(self.home, "TessavoVarenth", "TessavoVarenth.ini"), "w") as f:
            f.write("".join(f"{key}={value}\n" for key, value in settings.items()))
        self.transcript = os.path.join(self.folder, "skype.jsonl")
        self.control_path = os.path.join(self.folder, "skype.sock")
        env = dict(os.environ, HOME=self.home, TMPDIR=self.folder, TESSAVO_SERVICE_ADDRESS=services.address)
        env.update(env_extra or {})
        self.skype = subprocess.Popen(
            [PYTHON, os.path.join(SOURCE, "sim", "skype", "skype_client.py"), "--scenario", scenario,
             "--transcript", self.transcript, "--control", self.control_path], stdout=subprocess.PIPE, env=env)
        self.program = None
        if not self.skype.stdout.readline().startswith(b"READY"):
            self.close()
            raise RuntimeError("Skype stand-in did not start")
        with open(scenario, encoding="utf-8") as f:
            self.scenario = json.load(f)
        self.program = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=stderr)
        # Attached and the contacts known: the log header needs the full name,
        # and a refresh still under way empties the table before it fills it.
        if not wait_until(self.contacts_refreshed, 30):
            self.close()
            raise RuntimeError("the program never attached and finished asking for its contacts")

    def contacts_refreshed(self):
        """Whether the stand-in has answered everything the program's contact
        refresh asks. On attaching, the program asks for its friends twice (in
        its handshake, and in the refresh it starts at once), and after each
        list for every friend's details; the friends' authorisation leads it to
        the groups and their members. A refresh is over with the last answer."""
        events = read_jsonl(self.transcript)
        questions = [e for e in events if e["dir"] == "recv"]
        answered = {e["answers"] for e in events if e["dir"] == "sent" and "answers" in e}
        if any(q["t"] not in answered for q in questions if q["line"].split()[:1] in (["GET"], ["SEARCH"])):
            return False
        searches = [i for i, q in enumerate(questions) if q["line"] == "SEARCH FRIENDS"]
        if len(searches) < 2:
            return False
        asked_since = {q["line"] for q in questions[searches[-1]:]}
        asked = {q["line"] for q in questions}
        friends = [f["handle"] for f in self.scenario.get("friends", [])]
        groups = [g["id"] for g in self.scenario.get("groups", [])]
        return (all(f"GET USER {handle} LANGUAGE" in asked_since for handle in friends)
                and all(f"GET GROUP {gid} USERS" in asked for gid in groups))

    def sent_line(self, prefix):
        return any(e["dir"] == "sent" and e["line"].startswith(prefix) for e in read_jsonl(self.transcript))

    def received(self, prefix):
        return [e["line"] for e in read_jsonl(self.transcript) if e["dir"] == "recv" and e["line"].startswith(prefix)]

    def control(self, command):
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
            s.connect(self.control_path)
            s.sendall((command + "\n").encode("utf-8"))
            reply = b""
            while not reply.endswith(b"\n"):
                chunk = s.recv(65536)
                if not chunk:
                    break
                reply += chunk
        reply = reply.decode("utf-8").rstrip("\n")
        if not reply.startswith("ok"):
            raise RuntimeError(f"control {command!r}: {reply}")
        return reply[3:]

    def messages(self):
        return json.loads(self.control("messages"))

    def close(self):
        stop(self.program, 30)
        if self.skype is not None and self.skype.poll() is None:
            stop(self.skype)
