#include "engine/held_messages.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace engine {

HeldMessages::HeldMessages(Expired expired) : expired_(std::move(expired)) {}

HeldMessages::~HeldMessages() {
  thread_.RequestStop();
  thread_.Join();
}

void HeldMessages::Start() {
  thread_.Start([this](std::stop_token stop) { Run(stop); });
}

void HeldMessages::Add(std::int32_t messageId, Clock::time_point deadline) {
  {
    std::lock_guard lock(mutex_);
    entries_.insert_or_assign(messageId, Entry{deadline, ++added_, {}});
  }
  wake_.notify_one();
}

std::optional<std::stop_source> HeldMessages::StopOf(std::int32_t messageId) {
  std::lock_guard lock(mutex_);
  const auto it = entries_.find(messageId);
  if (it == entries_.end()) return std::nullopt;
  return it->second.stop;
}

bool HeldMessages::Take(std::int32_t messageId) {
  std::lock_guard lock(mutex_);
  return entries_.erase(messageId) > 0;
}

void HeldMessages::Run(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  while (!stop.stop_requested()) {
    if (entries_.empty()) {
      wake_.wait(lock, stop, [&] { return !entries_.empty(); });
      continue;
    }
    const Clock::time_point now = Clock::now();
    std::vector<std::pair<Entry, std::int32_t>> due;
    Clock::time_point earliest = Clock::time_point::max();
    for (auto it = entries_.begin(); it != entries_.end();) {
      if (it->second.deadline <= now) {
        due.emplace_back(std::move(it->second), it->first);
        it = entries_.erase(it);
      } else {
        earliest = std::min(earliest, it->second.deadline);
        ++it;
      }
    }
    if (due.empty()) {
      // Look again when a message was added: its deadline may come first.
      const std::uint64_t added = added_;
      wake_.wait_until(lock, stop, earliest, [&] { return added_ != added; });
      continue;
    }
    std::sort(due.begin(), due.end(), [](const auto& a, const auto& b) {
      return std::pair(a.first.deadline, a.first.order) < std::pair(b.first.deadline, b.first.order);
    });
    // The entries are ours now: a translation that ends from here on finds
    // none and writes nothing. Its stop runs the exchange's own callbacks, so
    // the lock is not held.
    lock.unlock();
    for (auto& [entry, messageId] : due) {
      entry.stop.request_stop();
      if (!stop.stop_requested()) expired_(messageId);
    }
    lock.lock();
  }
}

}  // namespace engine
