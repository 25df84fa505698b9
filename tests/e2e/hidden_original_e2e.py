"""Hide the original and send the translation as a new message: the program
empties each message the user types and posts the translation after it. The
emptied message and the translation's echo come back from Skype as the user's
own messages; neither may be translated again. Exactly one service request and
one new message per typed message, with Google and with Yandex."""
import sys
import tempfile

from session import Session, WebServices, wait_until

SETTINGS = {
    "EnableTranslation": 1, "TranslateIncoming": 0, "EnableRobot": 0, "SpeechVoice": 0, "ShowFlags": 1,
    "ShowTranslit": 0, "HideOriginalMessages": 1, "SkypeIntegration": 1,
    "GoogleFromLang": "en", "GoogleToLang": "de", "YandexFromLang": "en", "YandexToLang": "de",
}
GOOGLE, YANDEX = 0, 5
SERVICES = [("google", GOOGLE), ("yandex", YANDEX)]
TYPED = [("Hello", "Hallo"), ("Good morning", "Guten Morgen"), ("Thank you", "Danke")]
# Typed last. Its translation comes out of the job queue after any job made
# from the earlier messages' echoes, so once it is in the chat those have run.
MARKER = ("Good night", "Gute Nacht")


def mine(session, body):
    return [m for m in session.messages() if m["from"] == "me" and m["body"] == body]


def run_case(program, services, endpoint, translator):
    first_request = len(services.requests())
    session = Session(program, services, dict(SETTINGS, Translator=translator))
    try:
        for typed, translation in TYPED + [MARKER]:
            typed_id = session.control(f"type alice {typed}")
            assert wait_until(lambda: mine(session, translation)), \
                f"no new message {translation!r}: {session.messages()}"
            assert wait_until(lambda: session.control(f"body {typed_id}") == ""), \
                f"{typed!r} was not emptied: {session.control(f'body {typed_id}')!r}"

        requests = [r for r in services.requests()[first_request:] if r["endpoint"] == endpoint]
        texts = [r["query"] + " " + r["body"] for r in requests]
        marker = next((i for i, text in enumerate(texts) if "night" in text), None)
        assert marker is not None, f"no request for the marker: {texts}"
        assert marker == len(TYPED), f"requests before the marker's: {texts[:marker]}"
        for _, translation in TYPED:
            assert len(mine(session, translation)) == 1, f"{translation!r} posted again: {session.messages()}"
        sends = session.received("CHATMESSAGE #")
        assert len(sends) == len(TYPED) + 1, f"messages sent: {sends}"
    finally:
        session.close()


def main():
    program = sys.argv[1]
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        services = WebServices(folder, ["--no-apertium"])
        try:
            for endpoint, translator in SERVICES:
                try:
                    run_case(program, services, endpoint, translator)
                    print(f"{endpoint}: passed", flush=True)
                except (AssertionError, RuntimeError) as error:
                    print(f"{endpoint}: FAILED: {error}", flush=True)
                    failures += 1
        finally:
            services.close()
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
