#pragma once
// Texts the program wrote into the client itself. The client reports them back
// as chat messages; without this list the program would react to its own
// output (translate its own translation, answer its own robot reply).

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace skype {

class OwnTextList {
 public:
  using Clock = std::chrono::steady_clock;
  using ClockFunction = std::function<Clock::time_point()>;

  // Entries past this many are dropped oldest first, so a link that never
  // sees its echoes (detached, or messages the client refused) stays small.
  static constexpr std::size_t kMaxEntries = 1000;
  // The trim leaves entries this young alone: a text sent to many chats at
  // once (a broadcast, whose chats open one by one) may wait that long for
  // its echo.
  static constexpr std::chrono::seconds kMinimumAge{60};

  explicit OwnTextList(ClockFunction clock = Clock::now) : clock_(std::move(clock)) {}

  // Records `text` just before it is written into the client, once per write.
  // Any thread.
  void AddOwnText(std::wstring_view text);

  // The echo check of the chat pipeline: when some entry contains `body`, that
  // entry is removed, then the 10 oldest too if more than 10 remain (see
  // kMinimumAge), and the result is true. An empty body (what the client
  // reports for a message we emptied) is never an echo and removes nothing:
  // every entry "contains" it.
  bool RemoveEcho(std::wstring_view body);

  // The echo check of the outgoing-message hook: true when some entry contains
  // a non-empty `body`; whether or not one does, a list of more than 10
  // entries loses its 10 oldest (see kMinimumAge).
  bool ContainsEchoAndTrim(std::wstring_view body);

  std::deque<std::wstring> Entries() const;

 private:
  struct Entry {
    std::wstring text;
    Clock::time_point added;
  };
  // Must be called with mutex_ held.
  void DropTenOldestIfLongLocked();
  // Must be called with mutex_ held. Never matches an empty body.
  std::deque<Entry>::iterator FindLocked(std::wstring_view body);

  const ClockFunction clock_;
  mutable std::mutex mutex_;   // guards entries_
  std::deque<Entry> entries_;  // oldest first
};

}  // namespace skype
