// Stripping Skype's inline markup without the quadratic costs of doing it
// literally (search from the start after every change, erase in place).
//
// The text is worked on in place: finished text at the front, the text still
// to handle from `r` on. Nothing before the scan position changes again, so
// the search for "<" never goes back. A removed closing tag is closed up by
// sliding the tag's content over it, which costs the content's length rather
// than the rest of the message (so tags nested d deep cost about d times the
// text's length; chat markup nests two or three deep).
//
// The searches for closing tags are remembered per name: where the last one
// was found, or that there is none ahead; and the names that can have a
// closing tag ahead are collected once, so most failing searches never run.
// The text ahead only ever loses closing tags and slides to the right, so
// these notes stay true, except that a removal can join text into a new
// closing tag right across the join; that tag's name is looked at then.

#include "text/strip_markup.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace text::detail {
namespace {

constexpr std::size_t npos = std::wstring::npos;

// Names at least this long (runs of "<" are the usual way to get them) are
// matched against the "</" positions ahead instead of being searched for and
// remembered one by one.
constexpr std::size_t kLongName = 32;

class ClosingTagFinder {
 public:
  explicit ClosingTagFinder(std::wstring& text) : t_(text), d_(text.data()), n_(text.size()) {}

  // Where the first "</" + name + ">" after the space at q starts, or npos;
  // the name runs from p + 1 to q.
  std::size_t Find(std::size_t p, std::size_t q) {
    const std::wstring_view name(d_ + p + 1, q - p - 1);
    if (name.size() + 3 > n_ - q - 1) return npos;
    if (!collected_) Collect(q + 1);
    if (name.size() >= kLongName) {
      if (!longHeads_.contains(std::wstring(name.substr(0, kLongName)))) return npos;
      return FindLong(name, q);
    }
    std::wstring key(name);
    if (!names_.contains(key)) return npos;
    auto [note, added] = notes_.try_emplace(std::move(key), 0);
    if (note->second == npos) return npos;
    const std::wstring closing = L"</" + note->first + L">";
    const std::size_t e = t_.find(closing, std::max(q + 1, note->second));
    // A found tag is always removed, and nothing before it matched.
    note->second = e == npos ? npos : e + closing.size();
    return e;
  }

  // The closing tag that ended just before `join` was removed; `from` is where
  // the text ahead now begins. A new closing tag can only have formed across
  // the join, starting with "<" "/" in the space-free run just before it.
  void Removed(std::size_t from, std::size_t join) {
    closeStartsKnown_ = false;
    if (from >= join || join >= n_) return;
    for (std::size_t s = join; s > from && d_[s - 1] != L' ';) {
      --s;
      if (d_[s] == L'<' && d_[s + 1] == L'/') NoteClosingTags(s, true);
    }
  }

 private:
  // Which names can have a closing tag ahead at all: for every "</" ahead, the
  // space-free texts from it to each ">" within kLongName characters (the
  // short names it can close), and its first kLongName characters (the start
  // of any long name it can close). Collected once, added to when a removal
  // joins text; a name not among them has no closing tag, which spares the
  // searches that would fail. With `forget`, the names' notes are dropped too,
  // as their closing tag may now come earlier.
  void NoteClosingTags(std::size_t s, bool forget) {
    const std::size_t start = s + 2;
    std::size_t i = start;
    for (; i < n_ && i - start < kLongName && d_[i] != L' '; ++i) {
      if (d_[i] != L'>') continue;
      auto [name, added] = names_.emplace(d_ + start, d_ + i);
      if (forget) notes_.erase(*name);
    }
    if (i - start == kLongName) longHeads_.emplace(d_ + start, d_ + i);
  }

  void Collect(std::size_t from) {
    for (std::size_t s = from; s + 1 < n_; ++s) {
      if (d_[s] == L'<' && d_[s + 1] == L'/') NoteClosingTags(s, false);
    }
    collected_ = true;
  }

  std::size_t FindLong(std::wstring_view name, std::size_t q) {
    // A closing tag has no space in it, so it must fit in a space-free run
    // ahead. Removals only shorten runs, so the length found once stays an
    // upper bound.
    if (longestRunAhead_ == npos) longestRunAhead_ = LongestSpacelessRun(q);
    const std::size_t m = name.size();
    if (m + 3 > longestRunAhead_) return npos;
    if (!closeStartsKnown_) {
      closeStarts_.clear();
      for (std::size_t s = q + 1; s + 1 < n_; ++s) {
        if (d_[s] == L'<' && d_[s + 1] == L'/') closeStarts_.push_back(s);
      }
      closeStartsKnown_ = true;
    }
    for (auto it = std::lower_bound(closeStarts_.begin(), closeStarts_.end(), q + 1);
         it != closeStarts_.end(); ++it) {
      const std::size_t s = *it;
      if (s + m + 3 > n_) break;
      if (d_[s + 2 + m] == L'>' && std::wmemcmp(d_ + s + 2, name.data(), m) == 0) return s;
    }
    return npos;
  }

  std::size_t LongestSpacelessRun(std::size_t from) const {
    std::size_t best = 0, run = 0;
    for (std::size_t i = from; i < n_; ++i) {
      run = d_[i] == L' ' ? 0 : run + 1;
      best = std::max(best, run);
    }
    return best;
  }

  const std::wstring& t_;
  const wchar_t* const d_;
  const std::size_t n_;
  std::unordered_set<std::wstring> names_, longHeads_;
  bool collected_ = false;
  // Per short name: no closing tag starts before the noted position (npos:
  // none ahead).
  std::unordered_map<std::wstring, std::size_t> notes_;
  // Where "</" starts in the text ahead, for long names; redone after a removal.
  std::vector<std::size_t> closeStarts_;
  bool closeStartsKnown_ = false;
  std::size_t longestRunAhead_ = npos;
};

}  // namespace

void StripMarkup(std::wstring& t) {
  const std::size_t n = t.size();
  wchar_t* const d = t.data();
  ClosingTagFinder finder(t);
  std::size_t w = 0;     // d[0, w): finished text
  std::size_t r = 0;     // d[r, n): text still to handle
  std::size_t scan = 0;  // where to look for the next "<"
  // The first space at or after the last "<" looked at; it stays right until
  // the text ahead changes.
  std::size_t space = npos;
  bool spaceKnown = false;

  for (;;) {
    const std::size_t p = t.find(L'<', scan);
    if (p == npos) break;
    if (!spaceKnown || space < p) {
      space = t.find(L' ', p);
      spaceKnown = true;
    }
    // Spaces are never created ahead: no space after this "<", none after any later one.
    if (space == npos) break;
    const std::size_t q = space;
    const std::size_t e = finder.Find(p, q);
    if (e == npos) {
      scan = p + 1;  // leave this "<" as it is
      continue;
    }

    const std::size_t tagLength = q - p + 2;  // "</" name ">"
    if (w != r) std::memmove(d + w, d + r, (p - r) * sizeof(wchar_t));
    w += p - r;
    std::memmove(d + p + tagLength, d + p, (e - p) * sizeof(wchar_t));
    const std::size_t gt = t.find(L'>', q + tagLength);
    r = scan = gt == npos ? n : gt + 1;
    spaceKnown = false;
    finder.Removed(r, e + tagLength);
  }
  if (w != r) std::memmove(d + w, d + r, (n - r) * sizeof(wchar_t));
  t.resize(w + (n - r));
}

}  // namespace text::detail
