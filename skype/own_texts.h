#pragma once
// Texts the program wrote into the client itself. The client reports them back
// as chat messages; without this list the program would react to its own
// output (translate its own translation, answer its own robot reply).

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>

namespace skype {

class OwnTextList {
 public:
  // Entries past this many are dropped oldest first, so a link that never
  // sees its echoes (detached, or messages the client refused) stays small.
  static constexpr std::size_t kMaxEntries = 1000;

  // Records `text` just before it is written into the client. Any thread.
  void AddOwnText(std::wstring_view text);

  // The echo check of the chat pipeline: when some entry contains `body`, that
  // entry is removed, then the 10 oldest too if more than 10 remain, and the
  // result is true.
  bool RemoveEcho(std::wstring_view body);

  // The echo check of the outgoing-message hook: true when some entry contains
  // `body`; whether or not one does, a list of more than 10 entries loses its
  // 10 oldest.
  bool ContainsEchoAndTrim(std::wstring_view body);

  std::deque<std::wstring> Entries() const;

 private:
  // Must be called with mutex_ held.
  void DropTenOldestIfLongLocked();

  mutable std::mutex mutex_;  // guards entries_
  std::deque<std::wstring> entries_;
};

}  // namespace skype
