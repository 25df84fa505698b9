#pragma once
// The text as Apertium's stages read and write it. Words travel as they are;
// the characters the stages give a meaning of their own travel escaped with a
// backslash; and whatever must come back exactly as it was — line breaks,
// tabs, runs of spaces, control characters, and the '*', '#' and '~' that the
// last stages would not tell apart from their own marks — travels in
// "superblanks" ("[…]"), which every stage passes on untouched and in order.
// So does a word too long to translate: the analyser's time grows far faster
// than the word's length (a run of 40,000 digits takes it seconds), so a run
// of more than `longestWord` characters between spaces — a link, a number, a
// key pasted into the chat — goes in a superblank and comes back as it was.
// Links ("scheme://…", "www.…"), e-mail addresses and @names travel the same
// way, whatever their length, without the punctuation that follows them in
// the sentence: the stages would otherwise translate the words in them.
//
// On the way back, Apertium marks a word it could not translate with '*'
// (unknown to the analyser), '#' (no form to generate) or '@' (not in the
// bilingual dictionary). Since the user's own copies of these characters went
// escaped or inside a superblank, an unescaped one in the output is always a
// mark, and is removed.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "offline/apertium.h"

namespace offline {

// The longest run of characters between spaces that goes to the analyser as
// words; a longer one travels in a superblank, untranslated. Longer than any
// word of a language, short enough that the analyser takes well under a
// millisecond over it.
inline constexpr std::size_t kLongestWord = 100;

// `text` in the stream format, as UTF-8, ending with the sentence end and the
// superblank that close every message: a final full stop lets the tagger see a
// whole sentence, and the superblank keeps the first stage from holding the
// last character back. The superblank carries `tag` (digits), so that an
// answer can be told from a late answer to an earlier message. NUL characters,
// the stages' flush marks, are dropped. A run of more than `longestWord`
// characters other than spaces and control characters (the NULs dropped
// from it not counted) travels whole in a superblank of its own, and so does
// each link, e-mail address and @name.
std::string EncodeForStream(std::wstring_view text, std::string_view tag,
                            std::size_t longestWord = kLongestWord);

// The final stage's output for `source` (without its '\0') as text, with the
// marks removed, the escapes and superblanks undone and the closing sentence
// end taken off again; counts its words and the words marked unknown. Nothing
// when the output is not what the stages write for an encoded message: invalid
// UTF-8, an unfinished escape or superblank, Apertium's own syntax left in it,
// or no closing superblank with `tag` at its end.
std::optional<OfflineResult> DecodeFromStream(std::string_view output, std::wstring_view source,
                                              std::string_view tag);

// Words as OfflineResult counts them: runs of letters and digits holding at
// least one letter (a number alone is the same in every language).
std::size_t CountWords(std::wstring_view text);

}  // namespace offline
