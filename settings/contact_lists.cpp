/*
 * Reads and writes the settings' comma-separated contact lists: "key|value" entries into
 * ContactPairList and bare handles into RobotUserList. Both parsers cut the text with
 * NonEmptyPieces and both writers use JoinReversed, so text that is read and written again comes
 * out in reverse order. Each list is a vector in insertion order; Add and AddIfNew keep handles
 * and keys unique with linear scans.
 */
#include "settings/contact_lists.h"

#include <algorithm>

#include "settings/text_util.h"

namespace settings {
namespace {

// Splits at `separator`, trims trailing white space and drops what is then empty.
std::vector<std::wstring_view> NonEmptyPieces(std::wstring_view text, wchar_t separator) {
  // Only trailing white space goes, so " alice" keeps its leading blank and is a different key or
  // handle from "alice".
  std::vector<std::wstring_view> pieces;
  for (const std::wstring_view piece : Split(text, separator)) {
    const std::wstring_view trimmed = TrimTrailing(piece);
    if (!trimmed.empty()) pieces.push_back(trimmed);
  }
  return pieces;
}

// Joins `items` from the last to the first, with "," between them.
template <class Items, class Write>
std::wstring JoinReversed(const Items& items, Write&& write) {
  std::wstring text;
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    // The comma goes before every item except the first one written, so there is no trailing
    // comma, and an empty list gives an empty text.
    if (it != items.rbegin()) text += L',';
    write(text, *it);
  }
  return text;
}

}  // namespace

void ContactPairList::Parse(std::wstring_view text) {
  pairs_.clear();
  for (const std::wstring_view entry : NonEmptyPieces(text, L',')) {
    const auto parts = NonEmptyPieces(entry, L'|');
    // An entry made only of separators and blanks, such as "|" or "| ", has no pieces left and is
    // skipped.
    if (parts.empty()) continue;
    // Example: "a| ,b" splits into "a| " and "b"; "a| " trims to "a|", whose second piece is empty
    // and dropped, so "a" gets "00". A repeated key keeps its first value because AddIfNew refuses
    // it.
    AddIfNew(std::wstring(parts[0]), std::wstring(parts.size() == 1 ? kDisabledLanguage : parts[1]));
  }
}

std::wstring ContactPairList::ToText() const {
  // Example: pairs (alice, fr), (bob, 00) give "bob|00,alice|fr".
  return JoinReversed(pairs_, [](std::wstring& text, const Pair& pair) {
    text += pair.first;
    text += L'|';
    text += pair.second;
  });
}

bool ContactPairList::AddIfNew(std::wstring key, std::wstring value) {
  if (Find(key) != nullptr) return false;
  pairs_.emplace_back(std::move(key), std::move(value));
  return true;
}

bool ContactPairList::Remove(std::wstring_view key) {
  // Keys are unique, so at most one pair is removed; true only when one was.
  return std::erase_if(pairs_, [&](const Pair& pair) { return pair.first == key; }) > 0;
}

const std::wstring* ContactPairList::Find(std::wstring_view key) const {
  for (const Pair& pair : pairs_)
    if (pair.first == key) return &pair.second;
  return nullptr;
}

void RobotUserList::AddFromText(std::wstring_view text) {
  // Handles already present, from earlier text or Add, are kept and not duplicated.
  for (const std::wstring_view handle : NonEmptyPieces(text, L',')) Add(std::wstring(handle));
}

std::wstring RobotUserList::ToText() const {
  return JoinReversed(handles_, [](std::wstring& text, const std::wstring& handle) { text += handle; });
}

bool RobotUserList::Add(std::wstring handle) {
  if (Contains(handle)) return false;
  handles_.push_back(std::move(handle));
  return true;
}

// std::erase returns the number removed; true when the handle was there.
bool RobotUserList::Remove(std::wstring_view handle) { return std::erase(handles_, handle) > 0; }

bool RobotUserList::Contains(std::wstring_view handle) const {
  return std::find(handles_.begin(), handles_.end(), handle) != handles_.end();
}

}  // namespace settings
