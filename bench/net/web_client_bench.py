#!/usr/bin/python3
"""Requests per second of WebClient against the stand-in web services, directly
and through Dante (SOCKS5, SOCKS4), microsocks (SOCKS5 with a password) and
tinyproxy (HTTP with Basic auth), side by side with curl --http1.0 making the
same request the same number of times in one process, in the same run.

Environment: BENCH_REQUESTS (default 500), TESSAVO_BENCH_BIN (the
bench_web_client program; default bench/net/bench_web_client in
$TESSAVO_BUILD_DIR, else in build/), TESSAVO_BENCH_SHORT=1 (20 requests, one
round).
"""

import os
import socket
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
from testlib import free_port  # noqa: E402

SHORT = os.environ.get("TESSAVO_BENCH_SHORT") == "1"
REQUESTS = int(os.environ.get("BENCH_REQUESTS", "20" if SHORT else "500"))
ROUNDS = 1 if SHORT else 3
USER, PASSWORD = "alice", "s3cret"
UPDATE_HOST = "www.tessavo.com"



def wait_for_port(port, seconds=10):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            socket.create_connection(("127.0.0.1", port), timeout=0.5).close()
            return
        except OSError:
            time.sleep(0.02)  # the server is still starting
    raise RuntimeError(f"nothing listens on port {port}")


def find_program():
    build = os.environ.get("TESSAVO_BUILD_DIR", os.path.join(ROOT, "build"))
    for candidate in (os.environ.get("TESSAVO_BENCH_BIN"), os.path.join(build, "bench/net/bench_web_client")):
        if candidate and os.access(candidate, os.X_OK):
            return candidate
    sys.exit("web_client_bench: build bench_web_client first (scripts/build build)")


def run_web_client(program, port, args):
    done = subprocess.run([program, "--port", str(port), "--requests", str(REQUESTS)] + args,
                          capture_output=True, text=True, check=False)
    if done.returncode != 0:
        print(f"WebClient failed: {done.stdout} {done.stderr}")
        return 0.0
    return float(dict(item.split("=") for item in done.stdout.split())["rps"])


def run_curl(config, args):
    began = time.monotonic()
    done = subprocess.run(["curl", "--http1.0", "-s", "-S", "-H", f"Host: {UPDATE_HOST}",
                           "-w", "%{http_code}\\n", "-K", config] + args,
                          capture_output=True, text=True, check=False)
    elapsed = time.monotonic() - began
    codes = done.stdout.split()
    if done.returncode != 0 or codes != ["200"] * REQUESTS:
        print(f"curl failed: {done.stderr[:200]} {set(codes)}")
        return 0.0
    return REQUESTS / elapsed


def start(processes, argv, port, log):
    processes.append(subprocess.Popen(argv, stdout=log, stderr=log))
    wait_for_port(port)


def main():
    program = find_program()
    processes = []
    with tempfile.TemporaryDirectory() as folder:
        log = open(os.path.join(folder, "servers.log"), "w")
        try:
            stand_in = subprocess.Popen(["/usr/bin/python3", os.path.join(ROOT, "sim/web/web_services.py"),
                                         "--port", "0"], stdout=subprocess.PIPE, stderr=log, text=True)
            processes.append(stand_in)
            port = int(stand_in.stdout.readline().split()[1])

            dante = free_port()
            with open(os.path.join(folder, "danted.conf"), "w") as conf:
                conf.write(f"logoutput: {folder}/danted.log\ninternal: 127.0.0.1 port = {dante}\n"
                           "external: 127.0.0.1\nclientmethod: none\nsocksmethod: none\n"
                           "user.privileged: root\nuser.unprivileged: nobody\n"
                           "client pass { from: 127.0.0.0/8 to: 0.0.0.0/0 }\n"
                           "socks pass { from: 127.0.0.0/8 to: 0.0.0.0/0 command: connect }\n")
            start(processes, ["/usr/sbin/danted", "-f", f"{folder}/danted.conf", "-N", "1"], dante, log)
            micro = free_port()
            start(processes, ["/usr/bin/microsocks", "-i", "127.0.0.1", "-p", str(micro), "-u", USER,
                              "-P", PASSWORD], micro, log)
            tiny = free_port()
            with open(os.path.join(folder, "tinyproxy.conf"), "w") as conf:
                conf.write(f"Port {tiny}\nListen 127.0.0.1\nTimeout 30\nMaxClients 50\n"
                           f"Allow 127.0.0.1\nBasicAuth {USER} {PASSWORD}\nLogLevel Warning\n"
                           "DisableViaHeader Yes\n")
            start(processes, ["/usr/bin/tinyproxy", "-d", "-c", f"{folder}/tinyproxy.conf"], tiny, log)

            modes = [
                ("direct", [], []),
                ("dante socks5", ["--proxy", "1", str(dante)], ["-x", f"socks5h://127.0.0.1:{dante}"]),
                ("dante socks4", ["--proxy", "2", str(dante)], ["-x", f"socks4://127.0.0.1:{dante}"]),
                ("microsocks socks5+auth", ["--proxy", "1", str(micro), USER, PASSWORD],
                 ["-x", f"socks5h://{USER}:{PASSWORD}@127.0.0.1:{micro}"]),
                ("tinyproxy http+auth", ["--proxy", "0", str(tiny), USER, PASSWORD],
                 ["-x", f"http://127.0.0.1:{tiny}", "--proxy-user", f"{USER}:{PASSWORD}"]),
            ]
            url = f"http://127.0.0.1:{port}/lversion.txt"
            config = os.path.join(folder, "curl.conf")
            with open(config, "w") as conf:
                conf.write("".join(f'url = "{url}"\noutput = "/dev/null"\n' for _ in range(REQUESTS)))

            print(f"{REQUESTS} requests per run, one connection each, to the stand-in on port {port};")
            print(f"best of {ROUNDS} rounds, WebClient and curl taking turns")
            print(f"{'route':24} {'WebClient req/s':>16} {'curl req/s':>12} {'ratio':>7}")
            failed = []
            for name, args, curl_args in modes:
                ours, theirs = 0.0, 0.0
                for _ in range(ROUNDS):
                    ours = max(ours, run_web_client(program, port, args))
                    theirs = max(theirs, run_curl(config, curl_args))
                if ours and theirs:
                    print(f"{name:24} {ours:16.1f} {theirs:12.1f} {ours / theirs:7.2f}")
                else:
                    failed.append(name)
        finally:
            for process in reversed(processes):
                process.terminate()
            for process in processes:
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
            log.close()
    if failed:
        sys.exit(f"web_client_bench: no figure for {', '.join(failed)}")


if __name__ == "__main__":
    main()
