#pragma once
// The per-contact lists kept in the settings as text:
//  - a contact pair list ("alice|fr,bob|00"): the contact language list and the
//    e-mail notification list;
//  - the robot user list ("alice,bob").
// Both text forms list the entries in the reverse of their order in memory, so
// every load-and-save reverses the file's order; saved files rely on that.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace settings {

// Language code meaning "do not translate for this contact" (shown as DISABLED).
inline constexpr std::wstring_view kDisabledLanguage = L"00";

// Ordered (key, value) pairs with unique keys.
class ContactPairList {
 public:
  using Pair = std::pair<std::wstring, std::wstring>;

  ContactPairList() = default;
  explicit ContactPairList(std::wstring_view text) { Parse(text); }

  // Replaces the list. Entries are separated by ",", key and value by "|";
  // every piece loses its trailing white space and empty pieces are dropped.
  // A lone key gets the value "00"; parts after the second are ignored; a key
  // seen before keeps its first value.
  void Parse(std::wstring_view text);
  // The text form, from the last pair to the first.
  std::wstring ToText() const;
  // Appends (key, value) unless the key is present; returns whether it did.
  bool AddIfNew(std::wstring key, std::wstring value);
  bool Remove(std::wstring_view key);
  void Clear() { pairs_.clear(); }

  // The value stored for `key`, or null.
  const std::wstring* Find(std::wstring_view key) const;
  const std::vector<Pair>& Pairs() const { return pairs_; }
  std::size_t size() const { return pairs_.size(); }
  bool empty() const { return pairs_.empty(); }
  bool operator==(const ContactPairList&) const = default;

 private:
  std::vector<Pair> pairs_;
};

// Contacts answered by the talk robot: ordered handles, no duplicates.
class RobotUserList {
 public:
  RobotUserList() = default;
  explicit RobotUserList(std::wstring_view text) { AddFromText(text); }

  // Appends each handle of the text form not yet present. Pieces are split at
  // every ",", lose their trailing white space, and empty ones are dropped.
  void AddFromText(std::wstring_view text);
  // The text form, from the last handle to the first.
  std::wstring ToText() const;
  bool Add(std::wstring handle);
  bool Remove(std::wstring_view handle);
  bool Contains(std::wstring_view handle) const;
  void Clear() { handles_.clear(); }

  const std::vector<std::wstring>& Handles() const { return handles_; }
  std::size_t size() const { return handles_.size(); }
  bool empty() const { return handles_.empty(); }
  bool operator==(const RobotUserList&) const = default;

 private:
  std::vector<std::wstring> handles_;
};

}  // namespace settings
