"""The installed program: `cmake --install` into a staging folder lays out the
program, its data, the link, the menu entry and the icons; the menu entry is
valid; started through the link from another working folder, the program
finds its data in its own folder and attaches to the stand-in Skype client."""
import os
import re
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from testlib import read, read_jsonl, stop, wait_until  # noqa: E402

SOURCE = os.environ.get("TESSAVO_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
PREFIX = "/usr"
LIB = "lib/tessavo-varenth"


def attached(transcript):
    return any(entry["dir"] == "recv" and entry["line"] == "SEARCH FRIENDS" for entry in read_jsonl(transcript))


def check_layout(root):
    base = root + PREFIX
    link = os.path.join(base, "bin", "tessavo")
    assert os.path.islink(link), "no link in bin/"
    # Relative, so that the staged tree works once moved into place.
    assert os.readlink(link) == "../" + LIB + "/tessavo", os.readlink(link)
    program_folder = os.path.join(base, LIB)
    assert os.access(os.path.join(program_folder, "tessavo"), os.X_OK)
    # Everything the program reads from its own folder, beside it.
    for name in ("google.dat", "bing.dat", "incoming.dat", "ZedurIruzazadu.ico", "flags/gb.bmp", "loc",
                 "res", "catalogue"):
        assert os.path.exists(os.path.join(program_folder, name)), name + " missing beside the program"
    source_data = os.path.join(SOURCE, "data")
    for folder, _, files in os.walk(source_data):
        for name in files:
            if name == ".gitkeep":
                continue
            relative = os.path.relpath(os.path.join(folder, name), source_data)
            assert os.path.isfile(os.path.join(program_folder, relative)), relative + " not installed"
    desktop = os.path.join(base, "share", "applications", "tessavo-varenth.desktop")
    assert os.path.isfile(desktop), "no menu entry"
    for size in (16, 32, 48, 256):
        icon = os.path.join(base, "share", "icons", "hicolor", f"{size}x{size}", "apps", "tessavo-varenth.png")
        with open(icon, "rb") as f:
            head = f.read(24)
        assert head[:8] == b"\x89PNG\r\n\x1a\n", icon
        width, height = int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")
        assert (width, height) == (size, size), (icon, width, height)
    return link, program_folder, desktop


def run_installed(link, program_folder, work):
    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ, HOME=home, TMPDIR=home, TESSAVO_SERVICE_ADDRESS="127.0.0.1:9", TESSAVO_DEBUG="1")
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
                # Started by the link's name, as the menu entry does, from a
                # working folder that holds none of its data.
                proc = subprocess.Popen([link], env=env, stderr=sink, cwd=work)
            folder_line = re.compile(r"Folders: Program folder: (.*)$", re.M)
            assert wait_until(lambda: folder_line.search(read(errors)), 60), read(errors)[-2000:]
            found = folder_line.search(read(errors)).group(1)
            assert os.path.realpath(found) == os.path.realpath(program_folder), found
            assert wait_until(lambda: attached(transcript), 60), "never attached"
            # The quit sequence ran and saved the settings in the user's folder,
            # not in the program's.
            proc.send_signal(signal.SIGTERM)
            assert proc.wait(timeout=30) == 0
            assert os.path.isfile(os.path.join(home, "TessavoVarenth", "TessavoVarenth.ini"))
        finally:
            stop(proc)
            stop(skype)


def main():
    build = sys.argv[1]
    with tempfile.TemporaryDirectory() as stage, tempfile.TemporaryDirectory() as work:
        subprocess.run(["cmake", "--install", build, "--prefix", PREFIX], check=True, stdout=subprocess.DEVNULL,
                       env=dict(os.environ, DESTDIR=stage))
        link, program_folder, desktop = check_layout(stage)
        print("layout: passed")
        checked = subprocess.run(["desktop-file-validate", desktop], capture_output=True, text=True)
        assert checked.returncode == 0 and not checked.stdout.strip(), checked.stdout + checked.stderr
        print("menu entry: passed")
        run_installed(link, program_folder, work)
        print("installed program: passed")


if __name__ == "__main__":
    main()
