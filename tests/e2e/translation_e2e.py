"""Translation from end to end: the real program, the stand-in Skype client
and the stand-in web services. For each service the user's "Hello" to a German
partner is rewritten in place or followed by a new message; the partner's
"Hallo" comes back as "[Alice] Hello" in the chat; the program's own writing is
not translated again; a message ten minutes old is left alone. Once more
through a SOCKS5 proxy with a password, and with a wrong password, which must
leave the chat as it was (so the traffic does go through the proxy), and through
an HTTP proxy, which needs an absolute URL even where the request has a bare path."""
import base64
import re
import sys
import tempfile

from session import MicroSocks, Session, TinyProxy, WebServices, read, wait_until

GERMAN = {
    "EnableTranslation": 1, "TranslateIncoming": 1, "TranslateIncomingLanguage": "en", "TranslateInChat": 1,
    "EnableRobot": 0, "SpeechVoice": 0, "ShowFlags": 1, "ShowTranslit": 0, "HideOriginalMessages": 0,
    "GoogleFromLang": "en", "GoogleToLang": "de", "BingFromLang": "en", "BingToLang": "de",
    "BabylonFromLang": "0", "BabylonToLang": "6", "PromtFromLang": "e", "PromtTo": "g",
    "YandexFromLang": "en", "YandexToLang": "de", "Systran": "en_de",
}
EDIT, NEW = 0, 1
GOOGLE, BABYLON, BING, SYSTRAN, PROMT, YANDEX = range(6)
HTTP, SOCKS5 = 0, 1
TRANSLATION = "( (flag:de)  Hallo )"

# (name, Translator, SkypeIntegration, proxy password or None for no proxy, proxy type)
CASES = [
    ("google edit", GOOGLE, EDIT, None, None),
    ("bing edit", BING, EDIT, None, None),
    # Babylon's translation goes out as a new message even in edit mode.
    ("babylon edit", BABYLON, EDIT, None, None),
    ("systran new", SYSTRAN, NEW, None, None),
    ("promt new", PROMT, NEW, None, None),
    ("yandex new", YANDEX, NEW, None, None),
    ("google new through socks5", GOOGLE, NEW, "pa55word", SOCKS5),
    ("bing edit through socks5, wrong password", BING, EDIT, "wrong", SOCKS5),
    # Google's request line has a bare path; an HTTP proxy needs the absolute URL.
    ("google edit through an http proxy", GOOGLE, EDIT, "pa55word", HTTP),
]
PROXY_USER, PROXY_PASSWORD = "tess", "pa55word"


def scrambled(password):
    """The settings file keeps the proxy password three times in Base64."""
    data = password.encode("utf-8")
    for _ in range(3):
        data = base64.b64encode(data)
    return data.decode("ascii")


def mine(session, body):
    return [m for m in session.messages() if m["from"] == "me" and m["body"] == body]


def run_case(program, services, proxies, translator, integration, password, proxy_type):
    settings = dict(GERMAN, Translator=translator, SkypeIntegration=integration)
    if password is not None:
        proxy = proxies[proxy_type]
        settings.update(ProxyEnable=1, ProxyType=proxy_type, ProxyAddress="127.0.0.1", ProxyPort=proxy.port,
                        ProxyUsername=PROXY_USER, ProxyPassword=scrambled(password))
    refused = password is not None and password != PROXY_PASSWORD
    env, log = {}, None
    if refused:
        # The debug log shows each attempt through the proxy end; with no
        # update check, the translations are all that goes through it.
        settings.update(ManualUpdateCheck=1)
        env = {"TESSAVO_DEBUG": "1"}
        log = tempfile.NamedTemporaryFile("w", prefix="tessavo-proxy-", suffix=".txt")
    first_request = len(services.requests())
    session = Session(program, services, settings, env_extra=env, stderr=log)
    try:
        typed = int(session.control("type alice Hello"))
        if refused:
            session.control("deliver alice Hallo")
            # Both jobs, each tried once more after its first failure.
            failed = re.compile(r"^.* Net: socks5: .* -> failed", re.M)
            assert wait_until(lambda: len(failed.findall(read(log.name))) >= 4), \
                f"the proxy was not tried twice for each job: {read(log.name)[-2000:]}"
            assert len(session.messages()) == 2, f"chat changed: {session.messages()}"
            assert not session.received("SET CHATMESSAGE"), "message rewritten"
            assert len(services.requests()) == first_request, "a request bypassed the proxy"
            return
        rewrite = integration == EDIT and translator != BABYLON
        if rewrite:
            expected = "Hello\r\n" + TRANSLATION
            assert wait_until(lambda: session.control(f"body {typed}") == expected.replace("\r\n", "\\r\\n")), \
                f"message not rewritten: {session.control(f'body {typed}')!r}"
        else:
            expected = ("Hello\r\n" if integration == EDIT else "") + TRANSLATION
            assert wait_until(lambda: mine(session, expected)), f"no new message {expected!r}: {session.messages()}"
            assert session.control(f"body {typed}") == "Hello", "the typed message was changed"

        # The old message is queued first: once the fresh one is answered, the
        # old one would have been too.
        # Well past the 60 s limit (which the engine's unit tests pin), so that
        # a step of the wall clock between the two processes cannot make it
        # young again.
        session.control("deliver --age 600 alice Danke")
        session.control("deliver alice Hallo")
        assert wait_until(lambda: mine(session, "[Alice] Hello")), f"no incoming translation: {session.messages()}"
        # A wrong reaction to an echo would be one more job. Jobs run one at a
        # time in order, so once the echo of the translation just posted has
        # been read, one more incoming message, translated, comes after any.
        posted = mine(session, "[Alice] Hello")[0]["id"]
        assert wait_until(lambda: session.received(f"GET CHATMESSAGE {posted} BODY")), \
            f"the echo of message {posted} was never read"
        session.control("deliver alice Hallo")
        assert wait_until(lambda: len(mine(session, "[Alice] Hello")) == 2), \
            f"no second incoming translation: {session.messages()}"
        bodies = [m["body"] for m in session.messages()]
        assert not any("Thank" in b for b in bodies), f"old message translated: {bodies}"
        # Echoes of our own writing are not translated again: exactly one
        # rewrite or one new message for the translation, one for each incoming.
        edits = session.received("SET CHATMESSAGE")
        sends = session.received("CHATMESSAGE #")
        assert len(edits) == (1 if rewrite else 0), f"edits: {edits}"
        assert len(sends) == (2 if rewrite else 3), f"messages sent: {sends}"

    finally:
        session.close()
        if log is not None:
            log.close()


def main():
    program = sys.argv[1]
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        services = WebServices(folder, ["--no-apertium"])
        proxies = {SOCKS5: MicroSocks(PROXY_USER, PROXY_PASSWORD),
                   HTTP: TinyProxy(folder, PROXY_USER, PROXY_PASSWORD)}
        try:
            for name, translator, integration, password, proxy_type in CASES:
                try:
                    run_case(program, services, proxies, translator, integration, password, proxy_type)
                    print(f"{name}: passed", flush=True)
                except (AssertionError, RuntimeError) as error:
                    print(f"{name}: FAILED: {error}", flush=True)
                    failures += 1
        finally:
            for proxy in proxies.values():
                proxy.close()
            services.close()
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
