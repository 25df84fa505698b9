"""What the Python tests and benchmarks share: waiting for a condition, a free
loopback port, and ending a child process by its process id."""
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
