#!/usr/bin/env python3
"""A stand-in for one stage of a translation pipeline.

    fake_stage.py -z BEHAVIOUR FOLDER

Reads messages that end with '\\0' and answers each as BEHAVIOUR says. Appends
its pid to FOLDER/pids at start, and writes FOLDER/received once it has read a
message, so that a test can wait for that and later check every stage is gone.
Besides those that fail in some way: "pass" answers at once, "slow:MS" after
MS milliseconds, and "gate" once FOLDER/go exists, writing FOLDER/answered
after it answered.
"""
import os
import signal
import sys
import time

args = [a for a in sys.argv[1:] if a != "-z"]
behaviour, folder = args[0], args[1]
out = sys.stdout.buffer

with open(os.path.join(folder, "pids"), "a") as pids:
    pids.write("%d\n" % os.getpid())
if behaviour == "ignore-term":
    signal.signal(signal.SIGTERM, signal.SIG_IGN)


def messages():
    pending = b""
    while True:
        chunk = os.read(0, 65536)
        if not chunk:
            return
        pending += chunk
        while b"\0" in pending:
            message, pending = pending.split(b"\0", 1)
            yield message


def hang():
    while True:
        time.sleep(3600)


for message in messages():
    with open(os.path.join(folder, "received"), "w"):
        pass
    if behaviour == "pass":
        out.write(message + b"\0")
    elif behaviour.startswith("slow:"):
        time.sleep(int(behaviour[5:]) / 1000)
        out.write(message + b"\0")
    elif behaviour == "gate":
        while not os.path.exists(os.path.join(folder, "go")):
            time.sleep(0.02)
        out.write(message + b"\0")
        out.flush()
        with open(os.path.join(folder, "answered"), "w"):
            pass
    elif behaviour in ("hang", "ignore-term"):
        hang()
    elif behaviour == "crash":
        os.kill(os.getpid(), signal.SIGSEGV)
    elif behaviour == "crash-once":
        marker = os.path.join(folder, "crashed")
        if not os.path.exists(marker):
            open(marker, "w").close()
            sys.exit(3)
        out.write(message + b"\0")
    elif behaviour == "flood":
        while True:
            out.write(b"x" * 65536)
            out.flush()
    elif behaviour == "garbage":
        out.write(b"\xff\xfe\x80 .[]\0")
    elif behaviour == "no-nul":
        out.write(message)
        out.flush()
        hang()
    elif behaviour == "twice":
        out.write(message + b"\0" + message + b"\0")
    out.flush()
