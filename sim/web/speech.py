"""MP3 bodies for the stand-in speech services.

Real speech through espeak-ng and lame when both are installed; otherwise the
small MP3 kept beside this file.
"""

import os
import shutil
import subprocess

FALLBACK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fallback.mp3")

# Voice code or language word -> espeak-ng voice.
_LANGUAGE_WORDS = [
    ("english", "en"), ("spanish", "es"), ("french", "fr"), ("german", "de"),
    ("italian", "it"), ("russian", "ru"), ("japanese", "ja"), ("cantonese", "yue"),
    ("chinese", "cmn"), ("korean", "ko"), ("portuguese", "pt"), ("dutch", "nl"),
    ("polish", "pl"), ("turkish", "tr"), ("swedish", "sv"), ("danish", "da"),
    ("finnish", "fi"), ("norwegian", "nb"), ("czech", "cs"), ("catalan", "ca"),
    ("hungarian", "hu"),
]
# NaturalReaders voice numbers grouped by language.
_NATURAL_READERS = {}
for _codes, _voice in (("1 26 17 33 11", "en-us"), ("31 32 2 3 25", "en-gb"),
                       ("22 21 7 8", "fr"), ("28 35 5 6", "de"), ("20 19", "es"),
                       ("36 23", "it")):
    for _code in _codes.split():
        _NATURAL_READERS[_code] = _voice


def voice_for(service, code):
    if service == "naturalreaders":
        return _NATURAL_READERS.get(code, "en")
    if service == "ispeech":
        for word, voice in _LANGUAGE_WORDS:
            if word in code:
                return voice
        return "en"
    return {"zh-CN": "cmn", "zh-TW": "cmn", "no": "nb"}.get(code, code or "en")


def speed_for(rate):
    try:
        return max(80, min(450, 175 + 10 * int(rate)))
    except (TypeError, ValueError):
        return 175


class Speaker:
    def __init__(self, use_espeak=True):
        self.espeak = shutil.which("espeak-ng") if use_espeak else None
        self.lame = shutil.which("lame") if use_espeak else None

    def mp3(self, text, voice="en", rate=0):
        if self.espeak and self.lame:
            for attempt in (voice, "en"):
                audio = self._synthesize(text, attempt, rate)
                if audio:
                    return audio
        with open(FALLBACK, "rb") as handle:
            return handle.read()

    def _synthesize(self, text, voice, rate):
        try:
            wave = subprocess.run([self.espeak, "-v", voice, "-s", str(speed_for(rate)), "--stdin",
                                   "--stdout"], input=text.encode("utf-8"), capture_output=True,
                                  timeout=30, check=False)
            if wave.returncode != 0 or not wave.stdout:
                return None
            mp3 = subprocess.run([self.lame, "--quiet", "-b", "32", "-", "-"], input=wave.stdout,
                                 capture_output=True, timeout=30, check=False)
        except (OSError, subprocess.SubprocessError):
            return None
        return mp3.stdout if mp3.returncode == 0 and mp3.stdout else None
