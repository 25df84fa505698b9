"""What the Python tests and benchmarks share: waiting for a condition, a free
loopback port, reading files another process is still writing, and ending a
child process by its process id."""
import json
import socket
import subprocess
import time


def wait_until(predicate, timeout=30.0, step=0.05):
    """The first true value of `predicate()`, or None after `timeout` seconds."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(step)
    return None


def read(path):
    """The text of the file at `path` so far ("" while it does not exist)."""
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()
    except FileNotFoundError:
        return ""


def read_jsonl(path):
    """The entries of a JSON-lines file another process is still writing
    (a stand-in's transcript or request log): complete lines only, since the
    last one may be half written when we look."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except FileNotFoundError:
        return []
    complete = data[:data.rfind(b"\n") + 1].decode("utf-8", "replace")
    return [json.loads(line) for line in complete.splitlines() if line.strip()]


def free_port():
    """A loopback port that was free a moment ago."""
    with socket.socket() as sock:
        sock.bind(("127.0.0.1", 0))
        return sock.getsockname()[1]


def stop(proc, timeout=10):
    """Ends `proc` (a subprocess.Popen) by its pid: SIGTERM, then SIGKILL."""
    if proc is None or proc.poll() is not None:
        return
    proc.terminate()
    try:
        proc.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
