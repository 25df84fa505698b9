#include "offline/stream_format.h"

#include <algorithm>

#include "text/text_codec.h"

namespace offline {
namespace {

// What the stages read as their own syntax unless it is escaped.
bool IsReserved(wchar_t c) {
  switch (c) {
    case L'\\':
    case L'[':
    case L']':
    case L'^':
    case L'$':
    case L'/':
    case L'@':
    case L'<':
    case L'>':
    case L'{':
    case L'}':
      return true;
    default:
      return false;
  }
}

// What travels in a superblank: the user's '*', '#' and '~' (the stages pass
// escaped ones on unescaped, or drop them, so they would come back as marks or
// not at all), every space other than a single ' ' between words, and control
// characters, which the stages would otherwise take into words.
bool GoesInSuperblank(wchar_t c) {
  return c < 0x20 || c == L' ' || c == L'*' || c == L'#' || c == L'~' || (c >= 0x7F && c <= 0x9F) ||
         (c >= 0x2000 && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F) || c == 0x205F || c == 0x3000 ||
         c == 0xFEFF;
}

// Letters and digits, roughly but the same for every language: ASCII letters
// and digits, and everything past Latin-1's symbols except the ranges of
// punctuation, symbols, emoji and private use.
bool IsWordCharacter(wchar_t c) {
  if (c < 0x80) return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
  if (c < 0xC0) return c == 0xAA || c == 0xB5 || c == 0xBA;
  if (c == 0xD7 || c == 0xF7) return false;
  if ((c >= 0x2000 && c <= 0x2BFF) || (c >= 0x2E00 && c <= 0x2E7F) || (c >= 0x3000 && c <= 0x303F))
    return false;
  if ((c >= 0xD800 && c <= 0xF8FF) || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xFE30 && c <= 0xFE4F))
    return false;
  if ((c >= 0xFF00 && c <= 0xFF0F) || (c >= 0xFFF0 && c <= 0xFFFF)) return false;
  if ((c >= 0x1F000 && c <= 0x1FAFF) || c >= 0xE0000) return false;
  return true;
}

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Counts words as characters arrive: a word is a run of word characters with a
// letter in it; one that begins right after an unknown-word mark is unknown.
class WordCounter {
 public:
  void Mark() { marked_ = true; }
  void Add(wchar_t c) {
    if (IsWordCharacter(c)) {
      if (!inWord_) {
        inWord_ = true;
        hasLetter_ = false;
        wordMarked_ = marked_;
      }
      if (!hasLetter_ && !IsDigit(c)) {
        hasLetter_ = true;
        ++words_;
        if (wordMarked_) ++unknown_;
      }
    } else {
      inWord_ = false;
    }
    marked_ = false;
  }
  std::size_t words() const { return words_; }
  std::size_t unknown() const { return unknown_; }

 private:
  bool marked_ = false;
  bool inWord_ = false;
  bool hasLetter_ = false;
  bool wordMarked_ = false;
  std::size_t words_ = 0;
  std::size_t unknown_ = 0;
};

bool IsSpace(wchar_t c) { return c == L' ' || (c < 0x20 && c != 0); }

bool IsAsciiLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }
bool IsAsciiAlnum(wchar_t c) { return IsAsciiLetter(c) || IsDigit(c); }

// The characters of an e-mail address's local part, as people write them.
bool IsLocalPartCharacter(wchar_t c) {
  return IsAsciiAlnum(c) || c == L'.' || c == L'_' || c == L'%' || c == L'+' || c == L'-';
}

// A link, address or @name begins only where no ASCII word or address is
// glued on before it: the "@b" of "a@b" is no @name, and the address in
// "a.b@c.example" begins at the 'a'. Text in a script without spaces may run
// straight into one.
bool IsLinkStart(std::wstring_view text, std::size_t i) {
  return i == 0 || (!IsLocalPartCharacter(text[i - 1]) && text[i - 1] != L'@');
}

// What a link can hold: anything up to a space (a no-break one too, as typed
// before a French colon), a control character or a character that is never
// part of one. '*', '#' and '~' are (a fragment, a home folder).
bool IsLinkCharacter(wchar_t c) {
  if (c == L'*' || c == L'#' || c == L'~') return true;
  return c != 0 && c != 0xA0 && !GoesInSuperblank(c) && c != L'<' && c != L'>' && c != L'"' && c != L'`';
}

// What ends a sentence or a phrase, or marks text up, right after a link
// rather than belonging to it.
bool IsTrailingPunctuation(wchar_t c) {
  switch (c) {
    case L'.':
    case L',':
    case L':':
    case L';':
    case L'!':
    case L'?':
    case L'\'':
    case L'*':
    case L'_':
    case L'~':
      return true;
    default:
      return c >= 0x80 && !IsWordCharacter(c);  // "»", "”", "。", "，", "…"
  }
}

// The end of the link whose first character is text[begin], with the
// punctuation that follows it in the sentence left out: "(see
// http://a.example/x)." ends at the 'x', while ")" stays on a link that opens
// its own bracket, as in "http://a.example/Foo_(bar)".
std::size_t LinkEnd(std::wstring_view text, std::size_t begin) {
  std::size_t end = begin;
  long parentheses = 0, brackets = 0, braces = 0;
  for (; end < text.size() && IsLinkCharacter(text[end]); ++end) {
    parentheses += text[end] == L'(' ? 1 : text[end] == L')' ? -1 : 0;
    brackets += text[end] == L'[' ? 1 : text[end] == L']' ? -1 : 0;
    braces += text[end] == L'{' ? 1 : text[end] == L'}' ? -1 : 0;
  }
  while (end > begin) {
    const wchar_t c = text[end - 1];
    if (c == L')' && parentheses < 0)
      ++parentheses;
    else if (c == L']' && brackets < 0)
      ++brackets;
    else if (c == L'}' && braces < 0)
      ++braces;
    else if (!IsTrailingPunctuation(c))
      break;
    --end;
  }
  return end;
}

// The end of a domain name of two labels or more ("mail.example") beginning at
// text[begin], the last one of two letters or more and nothing else; `begin`
// when there is none.
std::size_t DomainEnd(std::wstring_view text, std::size_t begin) {
  const auto isLabelCharacter = [](wchar_t c) { return c == L'-' || IsWordCharacter(c); };
  std::size_t end = begin, labels = 0, lastLabel = begin;
  while (end < text.size() && isLabelCharacter(text[end])) {
    lastLabel = end;
    while (end < text.size() && isLabelCharacter(text[end])) ++end;
    ++labels;
    if (end + 1 < text.size() && text[end] == L'.' && isLabelCharacter(text[end + 1])) ++end;
  }
  const auto isLetter = [](wchar_t c) { return IsWordCharacter(c) && !IsDigit(c); };
  if (labels < 2 || end - lastLabel < 2 ||
      !std::all_of(text.begin() + lastLabel, text.begin() + end, isLetter))
    return begin;
  return end;
}

// The end of the link ("scheme://…", "www.…"), e-mail address or @name that
// begins at text[i]; `i` when none does. These reach the partner as they were
// typed: the stages would translate the words in them ("good.example/morning").
std::size_t PassThroughEnd(std::wstring_view text, std::size_t i) {
  if (!IsLinkStart(text, i)) return i;
  const std::wstring_view rest = text.substr(i);
  // scheme://…: a letter, then letters, digits, '+', '-' and '.'.
  std::size_t scheme = 0;
  if (IsAsciiLetter(rest.front()))
    while (scheme < rest.size() && (IsAsciiAlnum(rest[scheme]) || rest[scheme] == L'+' ||
                                    rest[scheme] == L'-' || rest[scheme] == L'.'))
      ++scheme;
  if (scheme > 0 && rest.substr(scheme).starts_with(L"://")) {
    const std::size_t end = LinkEnd(text, i);
    return end > i + scheme + 3 ? end : i;
  }
  // www.…, in either case.
  const auto isW = [](wchar_t c) { return c == L'w' || c == L'W'; };
  if (rest.size() > 4 && isW(rest[0]) && isW(rest[1]) && isW(rest[2]) && rest[3] == L'.' &&
      IsWordCharacter(rest[4]))
    return LinkEnd(text, i);
  // @name, and @name@server.example.
  if (rest.front() == L'@') {
    const auto isNameCharacter = [](wchar_t c) { return c == L'_' || IsWordCharacter(c); };
    std::size_t end = i + 1;
    while (end < text.size() && (isNameCharacter(text[end]) ||
                                 ((text[end] == L'.' || text[end] == L'-') && end + 1 < text.size() &&
                                  end > i + 1 && isNameCharacter(text[end + 1]))))
      ++end;
    if (end == i + 1) return i;
    if (end + 1 < text.size() && text[end] == L'@') {
      const std::size_t domain = DomainEnd(text, end + 1);
      if (domain > end + 1) return domain;
    }
    return end;
  }
  // local@domain.example
  std::size_t at = i;
  while (at < text.size() && IsLocalPartCharacter(text[at])) ++at;
  if (at > i && text[i] != L'.' && at < text.size() && text[at] == L'@') {
    const std::size_t domain = DomainEnd(text, at + 1);
    if (domain > at + 1) return domain;
  }
  return i;
}

// `part` in a superblank: the NULs dropped, and the reserved characters
// escaped, since inside a superblank the stages would still read an unescaped
// '^' as a word's start (and '[', ']', '\\' as their own).
void AppendSuperblank(std::wstring& out, std::wstring_view part) {
  out += L'[';
  for (const wchar_t c : part) {
    if (c == 0) continue;
    if (IsReserved(c)) out += L'\\';
    out += c;
  }
  out += L']';
}

}  // namespace

std::string EncodeForStream(std::wstring_view text, std::string_view tag, std::size_t longestWord) {
  std::wstring out;
  out.reserve(text.size() + text.size() / 8 + 4);
  std::size_t i = 0;
  while (i < text.size()) {
    const wchar_t c = text[i];
    if (c == 0) {
      ++i;
    } else if (GoesInSuperblank(c)) {
      std::wstring run;
      for (; i < text.size() && (text[i] == 0 || GoesInSuperblank(text[i])); ++i)
        if (text[i] != 0) run += text[i];
      if (run == L" ")
        out += L' ';
      else
        out.append(L"[").append(run).append(L"]");
    } else {
      // A run of word and punctuation characters up to the next space: the
      // unit whose length the analyser is slow on. A link in it is taken
      // whole, with any '*', '#' and '~' it holds.
      std::size_t end = i;
      std::size_t length = 0;
      while (end < text.size() && (text[end] == 0 || !GoesInSuperblank(text[end]))) {
        const std::size_t link = PassThroughEnd(text, end);
        if (link > end) {
          length += link - end;
          end = link;
        } else {
          if (text[end] != 0) ++length;
          ++end;
        }
      }
      if (length > longestWord) {
        AppendSuperblank(out, text.substr(i, end - i));
        i = end;
      }
      while (i < end) {
        if (const std::size_t link = PassThroughEnd(text, i); link > i) {
          AppendSuperblank(out, text.substr(i, link - i));
          i = link;
        } else {
          if (text[i] != 0) {
            if (IsReserved(text[i])) out += L'\\';
            out += text[i];
          }
          ++i;
        }
      }
    }
  }
  out += L".[";
  out.append(tag.begin(), tag.end());
  out += L"]";
  return text::ToUtf8(out);
}

std::optional<OfflineResult> DecodeFromStream(std::string_view output, std::wstring_view source,
                                              std::string_view tag) {
  if (!text::IsValidUtf8(output)) return std::nullopt;
  const std::wstring stream = text::FromUtf8(output);
  OfflineResult result;
  std::wstring& text = result.text;
  text.reserve(stream.size());
  WordCounter counter;
  const std::wstring closing(tag.begin(), tag.end());
  // Where the last superblank began in `text`, and whether it held the tag and
  // nothing followed it: only then is it the closing one.
  std::size_t lastBlank = std::wstring::npos;
  bool closedByTag = false;

  for (std::size_t i = 0; i < stream.size(); ++i) {
    const wchar_t c = stream[i];
    closedByTag = false;
    if (c == L'\\') {
      if (++i == stream.size()) return std::nullopt;
      text += stream[i];
      counter.Add(stream[i]);
    } else if (c == L'[') {
      lastBlank = text.size();
      for (++i;; ++i) {
        if (i == stream.size()) return std::nullopt;
        if (stream[i] == L']') break;
        if (stream[i] == L'\\' && ++i == stream.size()) return std::nullopt;
        text += stream[i];
      }
      closedByTag = std::wstring_view(text).substr(lastBlank) == closing;
      counter.Add(L' ');
    } else if (c == L'*') {
      counter.Mark();
    } else if (c == L'#' || c == L'@' || c == L'~') {
      // Marks on words the later stages could not handle; they say nothing
      // about whether the source word was known.
    } else if (c == L']' || c == L'^' || c == L'$' || c == L'/' || c == L'<' || c == L'>' || c == L'{' ||
               c == L'}' || c == 0) {
      // The stages' own syntax, never left in a finished translation.
      return std::nullopt;
    } else {
      text += c;
      counter.Add(c);
    }
  }
  if (!closedByTag) return std::nullopt;
  text.resize(lastBlank);
  // The sentence end the message was closed with.
  if (!text.empty() && text.back() == L'.') text.pop_back();

  // A word the target language leaves out (a subject pronoun) leaves its
  // space behind; keep the message's own outer spacing and no more.
  if (source.empty() || !IsSpace(source.front())) {
    std::size_t lead = 0;
    while (lead < text.size() && text[lead] == L' ') ++lead;
    text.erase(0, lead);
  }
  if (source.empty() || !IsSpace(source.back()))
    while (!text.empty() && text.back() == L' ') text.pop_back();

  result.words = counter.words();
  result.unknown = counter.unknown();
  return result;
}

std::size_t CountWords(std::wstring_view text) {
  WordCounter counter;
  for (const wchar_t c : text) counter.Add(c);
  return counter.words();
}

}  // namespace offline
