"""How long the user's message waits when a flood of received messages is
queued for translation, whole process, on a real XMPP server: the partner
sends 150 messages of about 5,000 characters each to the user, whose client
has the plugin translating received and sent messages through Apertium
(English to Spanish); once they have all arrived, the user types a message.
Printed: that message's delay, from the user's client handing it to libpurple
to the partner's client receiving it, beside one translation's time in the
same run (the median time between two received messages' translations shown
one after the other), and their ratio.
Target: the delay is at most one translation's time (the typed message waits
for the translation in progress, not for the flood queued behind it). The
message is typed as soon as the flood has arrived, at whatever point the
translation in progress is; typed just as one starts, it would wait for all
of it and then for its own translation, a little over one translation's time.

Both clients are tests/purple/purple_chat_client (see send_latency.py); the
user types through the client's command channel (its standard input).

    /usr/bin/python3 bench/purple/flood_delay.py
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import send_latency as common  # noqa: E402  (the prosody and the clients)

FLOOD = 150
LENGTH = 4900  # characters: just below the longest message Apertium is given (5,000)
# Translations of the flood measured after the typed message's, for the
# median; the typed message waits for one of them.
AFTER = 3
TYPED = "Good morning, my friend"
FILLER = ("The weather is nice in the city, and I will send you the papers tomorrow. "
          "Thank you for your help with the house. ")
SHOWN = "system: [partner@localhost] "


def flood_message(i):
    head = "Message %d. " % i
    return (head + FILLER * (LENGTH // len(FILLER) + 1))[:LENGTH].rstrip()


def run(folder, server):
    """The typed message's delay and the translations' times, ms."""
    user = None
    partner = None
    try:
        prefs = ["outgoing=b:1", "incoming=b:1", "service=i:6", "from=s:en", "to=s:es", "mode=i:1",
                 "incoming_to=s:es"]
        extra = ["--plugin", common.PLUGIN]
        for pref in prefs:
            extra += ["--pref", common.PREFS + pref]
        user = common.Client(folder, server, "user", ["--commands-fd", "0"] + extra)
        user.wait_count("signed-on", 1, 60)
        sends = []
        for i in range(1, FLOOD + 1):
            sends += ["--send", "user@localhost", flood_message(i)]
        partner = common.Client(folder, server, "partner", sends)
        # Typed once the whole flood has arrived, whatever the translation in
        # progress has left to do.
        user.wait_count("recv partner@localhost", FLOOD, 120)
        with user.changed:
            shown_before = len([line for line in user.lines if line[1].startswith(SHOWN)])

        user.command("send partner@localhost " + TYPED)
        received = partner.wait_count("recv user@localhost", 1, 600)[0]
        sent = user.wait_count("sent partner@localhost", 1, 10)[0]
        shown = user.wait_count(SHOWN, shown_before + AFTER + 1, 600)
        # Gaps between translations shown one after the other, but for the
        # one the typed message's translation came in.
        gaps = [b[0] - a[0] for a, b in zip(shown, shown[1:]) if not a[0] <= sent[0] <= b[0]]
        return received[0] - sent[0], gaps, len(shown)
    finally:
        if user is not None:
            user.quit()
        if partner is not None:
            partner.quit()


def main():
    for program in ("prosody", "prosodyctl", "apertium"):
        if shutil.which(program) is None:
            print("%s is not installed" % program)
            return 0
    if not os.path.exists("/usr/share/apertium/modes/eng-spa.mode"):
        print("apertium-eng-spa is not installed")
        return 0
    for built in (common.CLIENT, common.PLUGIN):
        if not os.path.exists(built):
            print("%s is not built (not installed)" % built)
            return 0
    if os.geteuid() == 0 and shutil.which("setpriv") is None:
        print("setpriv is not installed (needed to run prosody as its user)")
        return 0

    folder = tempfile.mkdtemp(prefix="tessavo-purple-bench-")
    server = common.Prosody(folder)
    try:
        server.register("user")
        server.register("partner")
        server.start()
        delay, gaps, shown = run(folder, server)
    finally:
        server.stop()
        shutil.rmtree(folder, ignore_errors=True)

    translation = statistics.median(gaps)
    print("flood: %d received messages of %d characters, then one typed" % (FLOOD, LENGTH))
    print("typed message, send to receive:        %8.1f ms" % delay)
    print("one translation of the flood (median): %8.1f ms  (min %.1f, max %.1f, %d measured)"
          % (translation, min(gaps), max(gaps), len(gaps)))
    print("ratio (delay / one translation):       %8.2f" % (delay / translation))
    print("target (delay <= one translation): %s"
          % ("holds" if delay <= translation else "missed by %.1f ms" % (delay - translation)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
