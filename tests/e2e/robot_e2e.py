"""The talk robot from end to end: the real program, the stand-in Skype client
and the stand-in web services. alice is on the robot's list and gets the bot's
answers in her chat; bruno is not and gets nothing; the answers' echoes are
not translated again although outgoing translation is on."""
import os
import sys
import tempfile

import session as session_module
from session import Session, WebServices, wait_until

session_module.SCENARIO = os.path.join(os.path.dirname(os.path.abspath(__file__)), "robot_scenario.json")

SETTINGS = {
    "EnableTranslation": 1, "Translator": 0, "GoogleFromLang": "en", "GoogleToLang": "de", "SkypeIntegration": 0,
    "TranslateIncoming": 0, "SpeechVoice": 0,
    "EnableRobot": 1, "RobotID": "b0dafd24ee35a477", "RobotUserList": "alice", "RobotDelayAnswer": 0,
    "RobotTransAnswer": 0, "RobotNonEnglishService": 0,
}


def mine_in(session, handle):
    """What the user's side wrote into the chat that `handle` opened."""
    return [m["body"] for m in session.messages() if m["from"] == "me" and m["chat"].startswith(f"#{handle}/")]


def main():
    program = sys.argv[1]
    with tempfile.TemporaryDirectory() as folder:
        services = WebServices(folder, ["--no-apertium"])
        session = None
        try:
            session = Session(program, services, SETTINGS)
            session.control("deliver alice Hello")
            assert wait_until(lambda: "Hi there! How can I help you?" in mine_in(session, "alice"), 30), \
                f"no robot answer for alice: {session.messages()}"
            # bruno's message is queued before alice's second one: once alice
            # is answered again, bruno's job has been handled too.
            session.control("deliver bruno Hello")
            session.control("deliver alice What is your name")
            assert wait_until(lambda: "My name is Robby." in mine_in(session, "alice"), 30), \
                f"no second robot answer: {session.messages()}"
            assert mine_in(session, "bruno") == [], f"bruno was answered: {mine_in(session, 'bruno')}"

            robot = [r for r in services.requests() if r["endpoint"] == "robot"]
            assert len(robot) == 2, f"robot requests: {[r['target'] for r in robot]}"
            custid = dict(robot[0]["args"]).get("custid", "x")
            assert custid == "", f"first custid: {custid!r}"
            assert dict(robot[1]["args"]).get("custid"), "the conversation id was not sent back"
            # The answers' echoes come back as the user's own messages: they
            # must be neither rewritten nor translated.
            assert not session.received("SET CHATMESSAGE"), session.received("SET CHATMESSAGE")
            sends = session.received("CHATMESSAGE #")
            assert len(sends) == 2, f"messages sent: {sends}"
            translated = [r["target"] for r in services.requests()
                          if r["endpoint"] == "google" and ("Hi%20there" in r["target"] or "Robby" in r["target"])]
            assert not translated, f"an answer was translated: {translated}"
            print("robot: passed", flush=True)
        except (AssertionError, RuntimeError) as error:
            print(f"robot: FAILED: {error}", flush=True)
            sys.exit(1)
        finally:
            if session is not None:
                session.close()
            services.close()


if __name__ == "__main__":
    main()
