"""Translations for the stand-in web services.

A small built-in phrase book covers a handful of everyday phrases in several
languages; English and Spanish go through Apertium for real when it is
installed (Debian's apertium-eng-spa). Anything the phrase book does not know
passes through unchanged, word by word.
"""

import re
import shutil
import subprocess

# English phrase -> translations. Keys are lower case without final punctuation.
PHRASES = {
    "hello": {"de": "Hallo", "es": "Hola", "fr": "Bonjour", "it": "Ciao", "pt": "Olá",
              "ru": "Привет", "nl": "Hallo", "he": "שלום", "ar": "مرحبا", "pl": "Cześć"},
    "world": {"de": "Welt", "es": "mundo", "fr": "monde", "it": "mondo", "pt": "mundo",
              "ru": "мир", "nl": "wereld", "he": "עולם", "ar": "عالم", "pl": "świat"},
    "hello world": {"de": "Hallo Welt", "es": "Hola mundo", "fr": "Bonjour le monde",
                    "it": "Ciao mondo", "pt": "Olá mundo", "ru": "Привет, мир",
                    "nl": "Hallo wereld", "he": "שלום עולם", "ar": "مرحبا بالعالم",
                    "pl": "Witaj świecie"},
    "good day": {"de": "Guten Tag", "es": "Buenos días", "fr": "Bonjour", "it": "Buongiorno",
                 "pt": "Bom dia", "ru": "Добрый день", "nl": "Goedendag", "pl": "Dzień dobry"},
    "good morning": {"de": "Guten Morgen", "es": "Buenos días", "fr": "Bonjour",
                     "it": "Buongiorno", "pt": "Bom dia", "ru": "Доброе утро",
                     "nl": "Goedemorgen", "pl": "Dzień dobry"},
    "good night": {"de": "Gute Nacht", "es": "Buenas noches", "fr": "Bonne nuit",
                   "it": "Buona notte", "pt": "Boa noite", "ru": "Спокойной ночи",
                   "nl": "Goedenacht", "pl": "Dobranoc"},
    "how are you": {"de": "Wie geht's", "es": "Cómo estás", "fr": "Comment ça va",
                    "it": "Come stai", "pt": "Como vai", "ru": "Как дела",
                    "nl": "Hoe gaat het", "pl": "Jak się masz"},
    "thank you": {"de": "Danke", "es": "Gracias", "fr": "Merci", "it": "Grazie",
                  "pt": "Obrigado", "ru": "Спасибо", "nl": "Dank je", "he": "תודה",
                  "ar": "شكرا", "pl": "Dziękuję"},
    "yes": {"de": "Ja", "es": "Sí", "fr": "Oui", "it": "Sì", "pt": "Sim", "ru": "Да",
            "nl": "Ja", "pl": "Tak"},
    "no": {"de": "Nein", "es": "No", "fr": "Non", "it": "No", "pt": "Não", "ru": "Нет",
           "nl": "Nee", "pl": "Nie"},
    "goodbye": {"de": "Auf Wiedersehen", "es": "Adiós", "fr": "Au revoir",
                "it": "Arrivederci", "pt": "Adeus", "ru": "До свидания", "nl": "Tot ziens",
                "pl": "Do widzenia"},
    "see you tomorrow": {"de": "Bis morgen", "es": "Hasta mañana", "fr": "À demain",
                         "it": "A domani", "pt": "Até amanhã", "ru": "До завтра",
                         "nl": "Tot morgen", "pl": "Do jutra"},
    "what is your name": {"de": "Wie heißt du", "es": "Cómo te llamas",
                          "fr": "Comment tu t'appelles", "it": "Come ti chiami",
                          "pt": "Qual é o seu nome", "ru": "Как тебя зовут",
                          "nl": "Hoe heet je", "pl": "Jak masz na imię"},
    "i love you": {"de": "Ich liebe dich", "es": "Te quiero", "fr": "Je t'aime",
                   "it": "Ti amo", "pt": "Eu te amo", "ru": "Я тебя люблю",
                   "nl": "Ik hou van jou", "pl": "Kocham cię"},
}

# Reverse index: (language, lower-case phrase) -> English phrase.
_REVERSE = {}
for _english, _forms in PHRASES.items():
    _REVERSE[("en", _english)] = _english
    for _language, _form in _forms.items():
        _REVERSE.setdefault((_language, _form.lower()), _english)

_CYRILLIC = dict(zip(
    "абвгдеёжзийклмнопрстуфхцчшщъыьэюя",
    ["a", "b", "v", "g", "d", "e", "yo", "zh", "z", "i", "y", "k", "l", "m", "n", "o", "p",
     "r", "s", "t", "u", "f", "kh", "ts", "ch", "sh", "shch", "", "y", "", "e", "yu", "ya"]))

_APERTIUM_MODES = {("en", "es"): "eng-spa", ("es", "en"): "spa-eng"}


def transliterate(text):
    """Latin letters for Cyrillic text; empty when there is nothing to spell."""
    if not re.search("[а-яё]", text, re.IGNORECASE):
        return ""
    out = []
    for ch in text:
        low = ch.lower()
        if low in _CYRILLIC:
            latin = _CYRILLIC[low]
            out.append(latin.capitalize() if ch != low else latin)
        else:
            out.append(ch)
    return "".join(out)


def _key(text):
    return text.strip().rstrip(".!?,;:¿¡").lstrip("¿¡").strip().lower()


def detect(text):
    """The language of `text`, by the phrase book and by script; English by default."""
    key = _key(text)
    for (language, phrase), _ in _REVERSE.items():
        if phrase == key and language != "en":
            return language
    words = re.findall(r"\w+", key)
    for word in words:
        for (language, phrase), _ in _REVERSE.items():
            if phrase == word and language != "en" and word not in ("no", "ja", "hallo"):
                return language
    if re.search("[а-яё]", text, re.IGNORECASE):
        return "ru"
    if re.search("[\u0590-\u05ff]", text):
        return "he"
    if re.search("[\u0600-\u06ff]", text):
        return "ar"
    if re.search("[äöüß]", text, re.IGNORECASE):
        return "de"
    if re.search("[ñ¿¡]", text, re.IGNORECASE):
        return "es"
    return "en"


class Translator:
    def __init__(self, use_apertium=True):
        self.apertium = shutil.which("apertium") if use_apertium else None

    def translate(self, text, source, target):
        """Returns (translation, detected source language)."""
        source = (source or "auto").lower()
        target = (target or "en").lower()
        if source in ("auto", ""):
            source = detect(text)
        if source == target or not text.strip():
            return text, source
        if (source, target) in _APERTIUM_MODES and self.apertium:
            done = self._apertium(text, _APERTIUM_MODES[(source, target)])
            if done is not None:
                return done, source
        return self._phrasebook(text, source, target), source

    def _apertium(self, text, mode):
        try:
            result = subprocess.run([self.apertium, "-u", mode], input=text.encode("utf-8"),
                                    capture_output=True, timeout=20, check=False)
        except (OSError, subprocess.SubprocessError):
            return None
        if result.returncode != 0:
            return None
        return result.stdout.decode("utf-8", "replace").rstrip("\n")

    def _phrasebook(self, text, source, target):
        def one(phrase):
            english = _REVERSE.get((source, phrase.lower()))
            if english is None:
                return None
            return english if target == "en" else PHRASES[english].get(target)

        # The whole text, keeping its final punctuation.
        stripped = text.strip()
        tail = re.search(r"[.!?]*$", stripped).group(0)
        whole = one(_key(stripped))
        if whole is not None:
            if stripped[:1].isupper():
                whole = whole[:1].upper() + whole[1:]
            return whole + tail
        # Sentence by sentence, then word by word; unknown words stay.
        parts = re.split(r"(\s*[.!?]+\s*)", text)
        if len(parts) > 2:
            return "".join(p if re.fullmatch(r"\s*[.!?]+\s*", p) or not p
                           else self._phrasebook(p, source, target) for p in parts)
        return re.sub(r"\w+", lambda m: one(m.group(0)) or m.group(0), text)
