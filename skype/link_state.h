#pragma once
// Values of the link shared by its threads and its readers: the signed-in
// user's handle, the time of the last PONG, and the mass-message flag.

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

  // While a mass message runs, chats opened for it are not brought to the front.
  void SetMassMessageRunning(bool running) { massMessageRunning_.store(running); }
  bool MassMessageRunning() const { return massMessageRunning_.load(); }

 private:
  mutable std::mutex mutex_;  // guards currentUserHandle_
  std::wstring currentUserHandle_;
  std::atomic<LinkClock::rep> lastPong_{LinkClock::now().time_since_epoch().count()};
  std::atomic<bool> massMessageRunning_{false};
};

}  // namespace skype
