"""Speech from end to end: the real program with a narrator chosen, the
stand-in Skype client and the stand-in web services, and the real mplayer.
The partner's message is sent to the voice's service, and the MP3 that comes
back is played and then removed, and a speech service that never answers
holds up no translation. Where the sound goes is the test's choice,
made through mplayer's own configuration (a null output, and an export filter
that leaves a file behind as proof that audio went through the player); the
program chooses no output itself."""
import os
import shutil
import sys
import tempfile
import urllib.parse
import urllib.request

from session import Session, WebServices, recording_player, wait_until

ENGLISH_GOOGLE = 75
SETTINGS = {"EnableTranslation": 0, "TranslateIncoming": 0, "EnableRobot": 0, "SpeechVoice": ENGLISH_GOOGLE,
            "SpeechRate": 0}


def audio_files(folder):
    try:
        return [name for name in os.listdir(folder) if name.endswith(".mp3")]
    except FileNotFoundError:
        return []


def control(services, command):
    with urllib.request.urlopen(f"http://{services.address}/_sim/{command}", timeout=10) as reply:
        assert reply.read() == b"ok", command


def translation_does_not_wait_for_speech(program, services, player_home):
    """A speech service that never answers holds up nothing else: the user's
    own message is translated while the partner's waits for its audio."""
    control(services, "misbehave?endpoint=google-tts&mode=hang&times=1")
    settings = dict(SETTINGS, EnableTranslation=1, Translator=0, SkypeIntegration=0, GoogleFromLang="en",
                    GoogleToLang="de", ShowFlags=1, ShowTranslit=0, HideOriginalMessages=0)
    session = Session(program, services, settings, {"MPLAYER_HOME": player_home})
    try:
        first = len(services.requests())
        session.control("deliver alice Good night")
        assert wait_until(lambda: any(r["endpoint"] == "google-tts" for r in services.requests()[first:]), 30), \
            "no speech request"
        typed = int(session.control("type alice Hello"))
        # The speech exchange alone would hold a job processor until its
        # time-out; the translation comes long before that.
        expected = "Hello\\r\\n( (flag:de)  Hallo )"
        assert wait_until(lambda: session.control(f"body {typed}") == expected, 15), \
            f"the translation waited behind speech: {session.control(f'body {typed}')!r}"
        print("ok: the translation did not wait for a speech service that never answers")
    finally:
        session.close()
        shutil.rmtree(session.folder, ignore_errors=True)
        control(services, "reset")


def main(program):
    if shutil.which("mplayer") is None:
        print("mplayer is not installed")
        return 1
    work = tempfile.mkdtemp(prefix="tessavo-speech-e2e-")
    player_home, exported = recording_player(work)

    services = WebServices(work)
    session = None
    try:
        session = Session(program, services, SETTINGS, {"MPLAYER_HOME": player_home})
        speech_folder = os.path.join(session.folder, "TessavoVarenth")
        first = len(services.requests())
        session.control("deliver alice Good morning, how are you?")

        spoken = wait_until(lambda: [r for r in services.requests()[first:] if r["endpoint"] == "google-tts"], 30)
        assert spoken, f"no speech request: {services.requests()[first:]}"
        args = dict(spoken[0]["args"])
        assert args.get("q") == "Good morning, how are you?" and args.get("tl") == "en", spoken[0]["target"]
        assert "s" not in args and "speed" not in args, "the Google endpoint takes no rate"

        # The player decoded the audio, exited, and its file went with it.
        assert wait_until(lambda: os.path.exists(exported), 60), "mplayer never played the audio"
        assert wait_until(lambda: not audio_files(speech_folder), 60), \
            f"audio file left behind: {audio_files(speech_folder)}"
        assert (os.stat(speech_folder).st_mode & 0o777) == 0o700, oct(os.stat(speech_folder).st_mode)
        print("ok: the incoming message was spoken by mplayer and its file removed")
        session.close()
        shutil.rmtree(session.folder, ignore_errors=True)
        session = None

        translation_does_not_wait_for_speech(program, services, player_home)
        return 0
    finally:
        if session is not None:
            session.close()
            shutil.rmtree(session.folder, ignore_errors=True)
        services.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
