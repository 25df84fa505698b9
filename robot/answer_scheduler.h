#pragma once
// Runs the robot's answers at their time on a thread of its own, so the wait
// before an answer never holds the job processor: other messages are handled
// while a contact waits for the bot. Answers run one at a time, earliest
// first; one contact's answers never overtake each other.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <stop_token>
#include <string>
#include <utility>

#include "base/cancellation.h"

namespace robot {

// Time as the scheduler sees it; tests replace it so that no test waits.
class SchedulerClock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  virtual ~SchedulerClock() = default;
  virtual TimePoint Now() = 0;
  // Waits on `wake`, with `lock` held on entry and on return, until `deadline`
  // passes, `woken()` holds or `stop` is requested.
  virtual void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable_any& wake,
                         std::stop_token stop, TimePoint deadline, const std::function<bool()>& woken) = 0;
};

// The steady clock and real waits.
SchedulerClock& SteadySchedulerClock();

class AnswerScheduler {
 public:
  using TimePoint = SchedulerClock::TimePoint;
  // Receives the scheduler's stop token: quitting ends its waits and exchanges.
  using Task = std::function<void(std::stop_token)>;

  explicit AnswerScheduler(SchedulerClock& clock) : clock_(clock) {}
  ~AnswerScheduler();  // RequestStop() and Join()
  AnswerScheduler(const AnswerScheduler&) = delete;
  AnswerScheduler& operator=(const AnswerScheduler&) = delete;

  void Start();
  // Any thread, never blocks. Runs `task` at `due`, but not before the tasks
  // already scheduled for `contact`. Dropped after a stop request.
  void Schedule(const std::wstring& contact, TimePoint due, Task task);
  // Returns at once: tasks still waiting never run, the running one's stop
  // token is requested.
  void RequestStop();
  void Join() { thread_.Join(); }
  bool JoinUntil(base::StoppableThread::Clock::time_point deadline) { return thread_.JoinUntil(deadline); }
  // Makes a waiting scheduler look at the clock again (for clocks that move
  // without real time passing).
  void Wake();

  // Tasks waiting or running.
  std::size_t Pending() const;
  // Waits until nothing is waiting or running, at most `limit`; true when idle.
  bool WaitIdle(std::chrono::milliseconds limit) const;

 private:
  struct Item {
    std::wstring contact;
    Task task;
  };
  using Key = std::pair<TimePoint, std::uint64_t>;  // due, then the order of scheduling

  void Run(std::stop_token stop);

  SchedulerClock& clock_;
  mutable std::mutex mutex_;  // guards items_, nextSequence_, generation_, running_, stopping_
  mutable std::condition_variable_any wake_;
  mutable std::condition_variable_any idle_;
  std::map<Key, Item> items_;
  std::uint64_t nextSequence_ = 0;
  std::uint64_t generation_ = 0;  // counts changes a waiting thread must look at
  bool running_ = false;
  bool stopping_ = false;
  base::StoppableThread thread_;
};

}  // namespace robot
