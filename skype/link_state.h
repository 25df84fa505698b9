#pragma once
// Values of the link shared by its threads and its readers: the signed-in
// user's handle and the time of the last PONG.

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>

namespace skype {

using LinkClock = std::chrono::steady_clock;

class LinkState {
 public:
  std::wstring CurrentUserHandle() const {
    std::lock_guard lock(mutex_);
    return currentUserHandle_;
  }
  void SetCurrentUserHandle(std::wstring handle) {
    std::lock_guard lock(mutex_);
    currentUserHandle_ = std::move(handle);
  }
  bool HasCurrentUserHandle() const {
    std::lock_guard lock(mutex_);
    return !currentUserHandle_.empty();
  }

  void NotePong(LinkClock::time_point when = LinkClock::now()) {
    lastPong_.store(when.time_since_epoch().count(), std::memory_order_relaxed);
  }
  LinkClock::time_point LastPong() const {
    return LinkClock::time_point(LinkClock::duration(lastPong_.load(std::memory_order_relaxed)));
  }

 private:
  mutable std::mutex mutex_;  // guards currentUserHandle_
  std::wstring currentUserHandle_;
  std::atomic<LinkClock::rep> lastPong_{LinkClock::now().time_since_epoch().count()};
};

}  // namespace skype
