"""The endpoints of the stand-in web services, told apart by path.

Each reply carries the markers and escapes the program cuts it with, shaped like
the real service's reply: Google's nested arrays, Bing's result page, Babylon's
and Yandex's JSON-P, SysTran's two exchanges, Promt's XML, the talk robot's
talk-xml document, MP3 from the speech services and the update file.
"""

import html
import json
import random
import re
import threading

import phrasebook
import speech

# Built-in credentials the program sends as plain query values.
NATURAL_READERS_APP_ID = "qz4k81mtd7h"
NATURAL_READERS_SECRET = "7hv2xq9pme4rtd0kb6wzc1nsy8jg3fa"
ISPEECH_API_KEY = "a3f09c1e5b7d42e8906c1f2ab4d85e73"

BABYLON_LANGUAGES = {
    "0": "en", "15": "ar", "10": "zh", "9": "zh", "31": "cs", "43": "da", "6": "de", "11": "el",
    "3": "es", "1": "fr", "14": "he", "2": "it", "8": "ja", "12": "ko", "30": "hu", "4": "nl",
    "46": "no", "5": "pt", "29": "pl", "47": "ro", "7": "ru", "48": "sv", "13": "tr", "24": "uk",
    "60": "hi", "51": "fa", "61": "so", "39": "ur", "16": "th",
}
PROMT_LANGUAGES = {"e": "en", "r": "ru", "g": "de", "s": "es", "f": "fr", "i": "it", "p": "pt"}
RIGHT_TO_LEFT = {"he", "iw", "ar", "fa", "ur", "yi"}
MOST_ACTIVE_BOTS = ["b0dafd24ee35a477", "f5d922d97e345aa1", "a847934aae3456cb",
                    "c39a3375ae34d985", "b0dafd24ee35a477", "e3d9f38d6e34cf2c"]


class Reply:
    def __init__(self, body, content_type="text/html; charset=UTF-8", status="200 OK", headers=(), raw=False):
        self.body = body.encode("utf-8") if isinstance(body, str) else body
        self.content_type = content_type
        self.status = status
        self.headers = list(headers)
        self.raw = raw  # the body alone, without status line and headers

    def to_bytes(self):
        if self.raw:
            return self.body
        lines = [f"HTTP/1.0 {self.status}", f"Content-Type: {self.content_type}",
                 f"Content-Length: {len(self.body)}"] + self.headers
        return ("\r\n".join(lines) + "\r\n\r\n").encode("utf-8") + self.body


def _language(code):
    code = (code or "").strip()
    if code.upper() == "AUTO" or not code:
        return "auto"
    return {"iw": "he", "zh-chs": "zh", "zh-cht": "zh", "zh-cn": "zh", "zh-tw": "zh"}.get(
        code.lower(), code.lower())


def _google_escape(text):
    text = text.replace('"', '\\"').replace("&", "\\u0026").replace("=", "\\u003d")
    text = text.replace("<", "\\u003c").replace(">", "\\u003e")
    return text.replace("\r\n", "\\r\\n").replace("\n", "\\n")


def _html_escape(text):
    return html.escape(text, quote=True).replace("&#x27;", "&#39;")


def _sentences(text):
    """Sentences with their trailing spaces, as the service splits a text."""
    return [s for s in re.findall(r"[^.!?]*[.!?]+\s*|[^.!?]+$", text) if s] or [text]


class Services:
    def __init__(self, translator, speaker, latest_version="1.00"):
        self.translator = translator
        self.speaker = speaker
        self.latest_version = latest_version
        self.update_padding = 0    # filler bytes before the marker in /lversion.txt
        self.update_raw = False    # /lversion.txt without status line and headers
        self.dead_bots = set()
        self._lock = threading.Lock()  # guards the conversations and tokens below
        self._conversations = {}       # custid -> number of messages so far
        self._tokens = set()
        self._sessions = set()
        self.routes = {
            "/translate_a/single": ("google", self.google),
            "/DefaultPrev.aspx": ("bing", self.bing),
            "/translate/babylon.php": ("babylon", self.babylon),
            "/translate": ("systran-cookies", self.systran_cookies),
            "/sai": ("systran", self.systran),
            "/services/MobileService.asmx/TranslateText4Touch": ("promt", self.promt),
            "/api/v1/tr.json/translate": ("yandex", self.yandex),
            "/pandora/talk-xml": ("robot", self.robot),
            "/botmaster/en/mostactive": ("mostactive", self.most_active),
            "/v2/auth/requesttoken": ("nr-token", self.natural_readers_token),
            "/v2/tts/": ("nr-tts", self.natural_readers_speech),
            "/v2/tts": ("nr-tts", self.natural_readers_speech),
            "/api/rest": ("ispeech", self.ispeech),
            "/translate_tts": ("google-tts", self.google_speech),
            "/lversion.txt": ("update", self.update),
            "/linux.html": ("homepage", self.homepage),
        }

    def route(self, path):
        return self.routes.get(path, ("unknown", self.not_found))

    # --- translation -----------------------------------------------------------------

    def google(self, request):
        q = request.arg("q")
        target = _language(request.arg("tl", "en"))
        detected = None
        segments = []
        pieces = []
        for sentence in _sentences(q):
            translated, found = self.translator.translate(sentence, _language(request.arg("sl")),
                                                          target)
            detected = detected or found
            if sentence.endswith(" ") and not translated.endswith(" "):
                translated += " "
            pieces.append(translated)
            segments.append(f'["{_google_escape(translated)}","{_google_escape(sentence)}"')
        spelled = phrasebook.transliterate("".join(pieces))
        if spelled:
            segments.append(f'[,,"{_google_escape(spelled)}"')
        body = "[[" + "],".join(segments) + f']],,"{detected or "en"}",,,[[' + \
            f'"{detected or "en"}"]]]'
        return Reply(body, "application/json; charset=UTF-8")

    def bing(self, request):
        form = dict(request.form())
        cookies = request.cookies()
        target = _language(cookies.get("to", "en"))
        translated, _ = self.translator.translate(form.get("SourceText", ""),
                                                  _language(cookies.get("from")), target)
        direction = ' dir="rtl"' if target in RIGHT_TO_LEFT else ""
        body = ("<!DOCTYPE html>\r\n<html><head><title>Translator</title></head><body>\r\n"
                "<form method=\"post\"><textarea id=\"SourceText\">"
                f"{_html_escape(form.get('SourceText', ''))}</textarea>\r\n"
                f"<textarea id=\"TargetText\"{direction}>{_html_escape(translated)}</textarea>"
                "\r\n</form></body></html>\r\n")
        return Reply(body)

    def babylon(self, request):
        source, _, target = request.arg("langpair").partition("|")
        translated, _ = self.translator.translate(request.arg("q"),
                                                  BABYLON_LANGUAGES.get(source, "en"),
                                                  BABYLON_LANGUAGES.get(target, "en"))
        callback = request.arg("callback", "callback")
        payload = json.dumps({"translatedText": translated}, ensure_ascii=True,
                             separators=(",", ":"))
        return Reply(f"{callback}({payload}, 200, null, null);",
                     "application/javascript; charset=UTF-8")

    def systran_cookies(self, request):
        session = "%016x" % random.getrandbits(64)
        with self._lock:
            self._sessions.add(session)
        return Reply("<html><body>SYSTRANet translation</body></html>",
                     headers=[f"Set-Cookie: JSESSIONID={session}; Path=/",
                              "Set-Cookie: lang=en; Path=/"])

    def systran(self, request):
        cookie = request.header("Cookie")
        match = re.search(r"JSESSIONID=([0-9a-f]+)", cookie)
        with self._lock:
            known = match is not None and match.group(1) in self._sessions
        if not known:
            return Reply("error=session expired\n", "text/plain; charset=UTF-8")
        source, _, target = request.arg("lp", "en_de").partition("_")
        text = request.body.decode("utf-8", "replace")
        translated, _ = self.translator.translate(text, _language(source), _language(target))
        return Reply(f"lp={source}_{target}\nstatus=ok\nbody=\n{translated}\n",
                     "text/plain; charset=UTF-8")

    def promt(self, request):
        direction = request.arg("direction", "er")
        source = PROMT_LANGUAGES.get(direction[:1], "en")
        target = PROMT_LANGUAGES.get(direction[1:2], "en")
        translated, _ = self.translator.translate(request.arg("text"), source, target)
        escaped = _html_escape(translated).replace("\r\n", "<br/>").replace("\n", "<br/>")
        body = ('<?xml version="1.0" encoding="utf-8"?>\r\n'
                '<TranslateResult xmlns="http://api.online-translator.com/">'
                f"<errCode>0</errCode><result>{escaped}</result></TranslateResult>")
        return Reply(body, "text/xml; charset=utf-8")

    def yandex(self, request):
        source, _, target = request.arg("lang", "en-ru").partition("-")
        translated, _ = self.translator.translate(request.arg("text"), _language(source),
                                                  _language(target))
        payload = json.dumps({"code": 200, "lang": f"{source}-{target}", "text": [translated]},
                             ensure_ascii=False, separators=(",", ":"))
        return Reply(f"{request.arg('callback', 'callback')}({payload})",
                     "application/javascript; charset=UTF-8")

    # --- talk robot ------------------------------------------------------------------

    def robot(self, request):
        botid = request.arg("botid")
        said = request.arg("input")
        if not botid:
            return Reply("<result status=\"3\"><message>Missing botid</message></result>",
                         "text/xml; charset=UTF-8")
        if botid not in MOST_ACTIVE_BOTS and not re.fullmatch(r"[0-9a-f]{16}", botid):
            return Reply(f'<result status="1" botid="{_html_escape(botid)}"><message>'
                         f"No bot published with botid {_html_escape(botid)}</message></result>",
                         "text/xml; charset=UTF-8")
        if botid in self.dead_bots:
            # A bot taken down: an error reply, with a status line that is not 2xx.
            return Reply(f'<result status="4" botid="{_html_escape(botid)}">'
                         "<message>Failed to find bot.</message></result>",
                         "text/xml; charset=UTF-8", status="404 Not Found")
        custid = request.arg("custid")
        with self._lock:
            # Only ids handed out here continue a talk; anything else starts a new one.
            if custid not in self._conversations:
                custid = "%016x" % random.getrandbits(64)
            turn = self._conversations.get(custid, 0) + 1
            self._conversations[custid] = turn
        answer = self._answer(said, turn)
        body = (f'<result status="0" botid="{botid}" custid="{custid}">'
                f"<input>{_html_escape(said)}</input><that>{answer}</that></result>")
        return Reply(body, "text/xml; charset=UTF-8")

    @staticmethod
    def _answer(said, turn):
        low = said.lower()
        if "two lines" in low:
            return "This is the first line.&lt;br&gt;This is the second line."
        if "how are you" in low:
            return "I am doing very well. How are you?"
        if "name" in low:
            return "My name is Robby."
        if "count" in low:
            return f"This is message number {turn} of our talk."
        if "bye" in low:
            return "Goodbye. Talk to you soon."
        if re.search(r"\b(hello|hi|hey)\b", low):
            return "Hi there! How can I help you?"
        return f"You said &quot;{_html_escape(said)}&quot;. Tell me more."

    def most_active(self, request):
        rows = "".join(f'<tr><td><a href="/pandora/talk?botid={bot}">Bot {i + 1}</a></td></tr>\n'
                       for i, bot in enumerate(MOST_ACTIVE_BOTS))
        return Reply(f"<html><body><h1>Most active bots</h1><table>\n{rows}</table></body></html>")

    # --- speech ----------------------------------------------------------------------

    def natural_readers_token(self, request):
        callback = request.arg("callback", "callback")
        if (request.arg("appid") != NATURAL_READERS_APP_ID
                or request.arg("appsecret") != NATURAL_READERS_SECRET):
            return Reply(f'{callback}({{"rst":"false","msg":"invalid app"}})',
                         "application/javascript")
        token = "%032x" % random.getrandbits(128)
        with self._lock:
            self._tokens.add(token)
        return Reply(f'{callback}({{"rst":"true","requesttoken":"{token}"}})',
                     "application/javascript")

    def expire_tokens(self):
        """Every NaturalReaders token handed out so far stops working."""
        with self._lock:
            self._tokens.clear()

    def natural_readers_speech(self, request):
        with self._lock:
            known = request.arg("requesttoken") in self._tokens
        if not known:
            return Reply("invalid request token", "text/plain", "401 Unauthorized")
        voice = speech.voice_for("naturalreaders", request.arg("r"))
        return Reply(self.speaker.mp3(request.arg("t"), voice, request.arg("s", "0")), "audio/mpeg")

    def ispeech(self, request):
        if request.arg("apikey") != ISPEECH_API_KEY:
            return Reply("result=error&code=1&message=Invalid+API+key", "text/plain",
                         "202 Accepted")
        voice = speech.voice_for("ispeech", request.arg("voice"))
        return Reply(self.speaker.mp3(request.arg("text"), voice, request.arg("speed", "0")),
                     "audio/mpeg")

    def google_speech(self, request):
        voice = speech.voice_for("google", request.arg("tl", "en"))
        return Reply(self.speaker.mp3(request.arg("q"), voice), "audio/mpeg")

    # --- maker's site ----------------------------------------------------------------

    def update(self, request):
        body = "#" * self.update_padding + f"TessavoVersion:{self.latest_version}"
        return Reply(body, "text/plain", raw=self.update_raw)

    def homepage(self, request):
        return Reply("<html><body><h1>Tessavo Varenth for Skype</h1>"
                     "<p>Download the latest version.</p></body></html>")

    def not_found(self, request):
        return Reply("<html><body><h1>404 Not Found</h1></body></html>", status="404 Not Found")
