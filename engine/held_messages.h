#pragma once
// The user's messages a network holds, each with one deadline for its whole
// exchange: from the moment the network reported it, through its wait in the
// queue and its translation. Every message is released once, by whoever takes
// its entry: its translation when that ends in time, or the watch thread at
// the deadline, which also requests the stop of the translation in progress.
// The thread sleeps until the earliest deadline.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stop_token>

#include "base/cancellation.h"

namespace engine {

class HeldMessages {
 public:
  using Clock = std::chrono::steady_clock;
  // Releases a message whose deadline passed, on the watch thread.
  using Expired = std::function<void(std::int32_t messageId)>;

  explicit HeldMessages(Expired expired);
  ~HeldMessages();
  HeldMessages(const HeldMessages&) = delete;
  HeldMessages& operator=(const HeldMessages&) = delete;

  void Start();
  // A held message to release by `deadline` at the latest.
  void Add(std::int32_t messageId, Clock::time_point deadline);
  // The stop of the message's translation, requested at its deadline.
  // Nothing when it is no longer held: it went at its deadline while it
  // waited in the queue.
  std::optional<std::stop_source> StopOf(std::int32_t messageId);
  // Takes the message's entry: true when the caller is the one to release it.
  bool Take(std::int32_t messageId);
  // Returns at once. From now on no deadline releases anything: what is
  // still held stays the network's.
  void RequestStop() { thread_.RequestStop(); }
  bool JoinUntil(Clock::time_point deadline) { return thread_.JoinUntil(deadline); }

 private:
  struct Entry {
    Clock::time_point deadline;
    std::uint64_t order = 0;  // among equal deadlines, the earlier message first
    std::stop_source stop;
  };

  void Run(std::stop_token stop);

  const Expired expired_;
  std::mutex mutex_;                  // guards the members below
  std::condition_variable_any wake_;  // also ends its waits when the thread is asked to stop
  std::map<std::int32_t, Entry> entries_;
  std::uint64_t added_ = 0;       // messages added so far; a new one may have the earliest deadline
  base::StoppableThread thread_;  // last: joined before the members above go
};

}  // namespace engine
