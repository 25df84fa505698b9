/*
 * Runs scheduled tasks one at a time on the scheduler's thread. Items sit in a map keyed by due
 * time and then by a sequence number, so the first entry is always the next to run. Schedule, Wake
 * and RequestStop each bump generation_, which ends a timed wait in Run so it looks at the first
 * entry again. RequestStop clears the queue and sets stopping_, so later Schedule calls are
 * dropped. running_ marks a task in progress, for Pending and WaitIdle.
 */
#include "robot/answer_scheduler.h"

#include <algorithm>

namespace robot {
namespace {

class SteadyClock : public SchedulerClock {
 public:
  TimePoint Now() override { return std::chrono::steady_clock::now(); }
  void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable_any& wake, std::stop_token stop,
                 TimePoint deadline, const std::function<bool()>& woken) override {
    wake.wait_until(lock, stop, deadline, woken);
  }
};

}  // namespace

SchedulerClock& SteadySchedulerClock() {
  static SteadyClock clock;
  return clock;
}

AnswerScheduler::~AnswerScheduler() {
  RequestStop();
  Join();
}

void AnswerScheduler::Start() {
  thread_.Start([this](std::stop_token stop) { Run(std::move(stop)); });
}

void AnswerScheduler::Schedule(const std::wstring& contact, TimePoint due, Task task) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    for (const auto& [key, item] : items_)
      if (item.contact == contact) due = std::max(due, key.first);
    items_.emplace(Key{due, nextSequence_++}, Item{contact, std::move(task)});
    ++generation_;
  }
  wake_.notify_all();
}

void AnswerScheduler::RequestStop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    items_.clear();
    ++generation_;
  }
  thread_.RequestStop();
  wake_.notify_all();
  idle_.notify_all();
}

void AnswerScheduler::Wake() {
  {
    std::lock_guard lock(mutex_);
    ++generation_;
  }
  wake_.notify_all();
}

std::size_t AnswerScheduler::Pending() const {
  std::lock_guard lock(mutex_);
  return items_.size() + (running_ ? 1 : 0);
}

bool AnswerScheduler::WaitIdle(std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  return idle_.wait_for(lock, limit, [&] { return items_.empty() && !running_; });
}

void AnswerScheduler::Run(std::stop_token stop) {
  for (;;) {
    Task task;
    {
      std::unique_lock lock(mutex_);
      for (;;) {
        if (stop.stop_requested()) return;
        if (items_.empty()) {
          wake_.wait(lock, stop, [&] { return !items_.empty(); });
          continue;
        }
        const TimePoint due = items_.begin()->first.first;
        if (clock_.Now() >= due) break;
        // Any change counted in generation_ ends the wait, because the first entry may now be
        // earlier.
        const std::uint64_t seen = generation_;
        clock_.WaitUntil(lock, wake_, stop, due, [&] { return generation_ != seen; });
      }
      task = std::move(items_.begin()->second.task);
      items_.erase(items_.begin());
      running_ = true;
    }
    // Runs without the lock, so Schedule and Pending do not wait for the answer.
    task(stop);
    {
      std::lock_guard lock(mutex_);
      running_ = false;
    }
    // Notified only after running_ is cleared, so WaitIdle's check sees the scheduler idle.
    idle_.notify_all();
  }
}

}  // namespace robot
