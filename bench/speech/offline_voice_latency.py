"""How soon the offline voice is heard: time from the start of a speech job
to the first audio sample, for a 10-word message, two ways side by side.

  file then player  espeak-ng writes a WAV file, then mplayer plays it (what
                    the program does): until mplayer's first sample, taken
                    from its PCM output into a pipe.
  own output        espeak-ng plays the audio itself: until its first sample,
                    taken from --stdout (there may be no sound card here; a
                    real device adds its own opening time).

Prints median and p90 in milliseconds; no limits are checked. Twenty runs
each way; two with TESSAVO_BENCH_SHORT=1."""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

MESSAGE = b"The quick brown fox jumps over the lazy dog near home."  # 10 words
RUNS = 2 if os.environ.get("TESSAVO_BENCH_SHORT") == "1" else 20


def file_then_player(folder):
    wave = os.path.join(folder, "speech.wav")
    fifo = os.path.join(folder, "samples")
    if os.path.exists(fifo):
        os.unlink(fifo)
    os.mkfifo(fifo)
    start = time.monotonic()
    subprocess.run(["espeak-ng", "--stdin", "-b", "1", "-s", "175", "-w", wave], input=MESSAGE, check=True)
    synthesised = time.monotonic()
    player = subprocess.Popen(["mplayer", "-noconsolecontrols", "-nolirc", "-really-quiet", "-demuxer",
                               "audio", "-ao", "pcm:nowaveheader:file=" + fifo, wave], stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        with open(fifo, "rb") as samples:
            samples.read(1)
            heard = time.monotonic()
    finally:
        player.kill()
        player.wait()
    return heard - start, synthesised - start


def own_output(_folder):
    start = time.monotonic()
    synthesiser = subprocess.Popen(["espeak-ng", "--stdin", "-b", "1", "-s", "175", "--stdout"],
                                   stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    try:
        synthesiser.stdin.write(MESSAGE)
        synthesiser.stdin.close()
        synthesiser.stdout.read(1)
        heard = time.monotonic()
    finally:
        synthesiser.kill()
        synthesiser.wait()
    return heard - start, None


def summary(values):
    ordered = sorted(values)
    p90 = ordered[min(len(ordered) - 1, int(len(ordered) * 0.9))]
    return f"median {statistics.median(ordered) * 1000:7.1f} ms   p90 {p90 * 1000:7.1f} ms"


def main():
    for needed in ("espeak-ng", "mplayer"):
        if shutil.which(needed) is None:
            print(f"{needed} is not installed; nothing measured")
            return 0
    folder = tempfile.mkdtemp(prefix="tessavo-voice-bench-")
    try:
        for name, way in (("file then player", file_then_player), ("own output", own_output)):
            way(folder)  # warm the disk cache
            results = [way(folder) for _ in range(RUNS)]
            print(f"{name:18} to first sample: {summary([heard for heard, _ in results])}")
            made = [synthesised for _, synthesised in results if synthesised is not None]
            if made:
                print(f"{'':18} of which the WAV:  {summary(made)}")
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
