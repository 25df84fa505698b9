"""The offline voice from end to end: the real program with the offline voice
chosen, the stand-in Skype client and the real espeak-ng and mplayer. The
partner's message is made into speech on this machine in the voice of the
contact's language, played by mplayer (its output chosen by the test through
mplayer's own configuration: a null output and an export filter that leaves a
file behind), and no speech request goes to any web service.

A thin recorder stands in front of the real espeak-ng on PATH, keeping the
arguments and the text each run was given."""
import os
import shutil
import sys
import tempfile

from session import Session, WebServices, recording_player, wait_until

OFFLINE_VOICE = 107
MESSAGE = "-v xx Buenos días, ¿cómo estás?"  # a text that starts like an option
SETTINGS = {"EnableTranslation": 0, "TranslateIncoming": 0, "EnableRobot": 0, "SpeechVoice": OFFLINE_VOICE,
            "SpeechRate": 5, "TranslateOnlyList": "alice|es"}


def recorder(bin_folder, record, real_path):
    script = os.path.join(bin_folder, "espeak-ng")
    with open(script, "w") as f:
        f.write(f"""#!/bin/sh
rec='{record}'
PATH='{real_path}'
case "$1" in --voices*) exec espeak-ng "$@";; esac
n=$(ls "$rec" | grep -c '^args')
cat > "$rec/stdin$n"
printf '%s\\n' "$@" > "$rec/args$n"
exec espeak-ng "$@" < "$rec/stdin$n"
""")
    os.chmod(script, 0o755)


def main(program):
    for needed in ("mplayer", "espeak-ng"):
        if shutil.which(needed) is None:
            print(f"{needed} is not installed")
            return 1
    work = tempfile.mkdtemp(prefix="tessavo-offline-voice-e2e-")
    player_home, exported = recording_player(work)
    bin_folder = os.path.join(work, "bin")
    record = os.path.join(work, "record")
    for folder in (bin_folder, record):
        os.makedirs(folder)
    recorder(bin_folder, record, os.environ["PATH"])

    services = WebServices(work)
    session = None
    try:
        env = {"MPLAYER_HOME": player_home, "PATH": bin_folder + os.pathsep + os.environ["PATH"]}
        session = Session(program, services, SETTINGS, env)
        speech_folder = os.path.join(session.folder, "TessavoVarenth")
        session.control("deliver alice " + MESSAGE)

        assert wait_until(lambda: os.path.exists(os.path.join(record, "args0")), 30), "espeak-ng never ran"
        assert wait_until(lambda: os.path.exists(exported), 60), "mplayer never played the audio"
        with open(os.path.join(record, "stdin0"), encoding="utf-8") as f:
            assert f.read() == MESSAGE, "the text goes in whole on standard input"
        with open(os.path.join(record, "args0")) as f:
            args = f.read().splitlines()
        # The per-contact language (Spanish), rate 5.
        assert args[:-1] == ["--stdin", "-b", "1", "-s", "270", "-v", "roa/es", "-w"], args
        assert os.path.dirname(args[-1]) == speech_folder and args[-1].endswith(".wav"), args[-1]
        assert wait_until(lambda: not os.listdir(speech_folder) or
                          all(not n.endswith((".wav", ".mp3")) for n in os.listdir(speech_folder)), 60), \
            f"audio file left behind: {os.listdir(speech_folder)}"
        speech_requests = [r for r in services.requests() if r["endpoint"] in ("nr-token", "nr-tts", "ispeech",
                                                                               "google-tts")]
        assert not speech_requests, f"a speech request left the machine: {speech_requests}"
        print("ok: the incoming message was spoken by espeak-ng and mplayer, with nothing sent out")
        return 0
    finally:
        if session is not None:
            session.close()
            shutil.rmtree(session.folder, ignore_errors=True)
        services.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
