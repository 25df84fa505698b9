"""A mass message from end to end: the real program beside the stand-in Skype
client, driven from the keyboard. A broadcast to a group of three gives each
member, in the group's order, a "CHAT CREATE" and then the personalised text
in that dialog chat; no chat is brought to the front ("OPEN CHAT"); and the
texts' echoes are not translated, while a message the user types still is."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import keyboard  # noqa: E402
import xwindows  # noqa: E402
from session import SOURCE, Session, WebServices, read_jsonl, wait_until  # noqa: E402

SETTINGS = {"EnableTranslation": 1, "Translator": 0, "SkypeIntegration": 0, "GoogleFromLang": "en",
            "GoogleToLang": "de", "TranslateIncoming": 0, "ShowFlags": 0, "ShowTranslit": 0}
GROUP = [("alice", "Alice Moreno"), ("bruno", "Bruno Azevedo"), ("dora", "Dora Hartmann")]


def received(session):
    return [e["line"] for e in read_jsonl(session.transcript) if e["dir"] == "recv"]


def main():
    program = sys.argv[1]
    services = WebServices(tempfile.mkdtemp(prefix="tessavo-mass-"))
    session = None
    try:
        session = Session(program, services, SETTINGS,
                          scenario=os.path.join(SOURCE, "sim", "skype", "demo_scenario.json"))
        # The session starts once the contact refresh has had its last answer;
        # the window rebuilds its pickers from it as the refresh returns, well
        # before the keys below reach the group list (pages first, then the list).
        assert session.contacts_refreshed(), "contacts never known"
        # "Travel buddies" is the second group; the text has a trailing blank line to be trimmed.
        assert keyboard.broadcast(xwindows.open_display(), "Hi <FirstName>,\nsee you, <Contact> (<LastName>)!\n", 1)
        assert wait_until(lambda: sum(line.startswith("CHATMESSAGE #") for line in received(session)) == 3, 30), \
            f"broadcast incomplete: {received(session)}"

        lines = received(session)
        previous = -1
        for handle, name in GROUP:
            first, last = name.split(" ")
            create = lines.index(f"CHAT CREATE {handle}")
            text = f"Hi {first},\r\nsee you, {name} ({last})!"
            written = [i for i, line in enumerate(lines)
                       if line.startswith(f"CHATMESSAGE #demo.user/${handle};") and line.endswith(" " + text)]
            assert written and written[0] > create > previous, f"{handle}: {lines}"
            previous = create
        assert not any(line.startswith("OPEN CHAT") for line in lines), "a chat was brought to the front"

        # What the user types is translated (rewritten in place); the echoes were not.
        typed = int(session.control("type alice Hello"))
        assert wait_until(lambda: any(line.startswith(f"SET CHATMESSAGE {typed} BODY") for line in received(session)),
                          30), "the typed message was not translated"
        rewrites = [line for line in received(session) if line.startswith("SET CHATMESSAGE")]
        assert all(line.startswith(f"SET CHATMESSAGE {typed} ") for line in rewrites), rewrites
        assert sum(line.startswith("CHATMESSAGE #") for line in received(session)) == 3
        print("mass message e2e: ok")
        return 0
    finally:
        if session is not None:
            session.close()
        services.close()


if __name__ == "__main__":
    sys.exit(main())
