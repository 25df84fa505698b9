#pragma once
// Brings the window title back to the status line: a status text stays for
// `hold` after it was shown, then the title is posted once. The thread sleeps
// until the next status text; re-posting a title that is already shown would
// only wake the window for nothing.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>

#include "base/cancellation.h"

namespace engine {

class StatusCountdown {
 public:
  using Clock = std::chrono::steady_clock;

  StatusCountdown(std::function<void()> postTitle, Clock::duration hold = std::chrono::seconds(5));
  ~StatusCountdown();
  StatusCountdown(const StatusCountdown&) = delete;
  StatusCountdown& operator=(const StatusCountdown&) = delete;

  void Start();
  // A status line was shown: the title returns `hold` from now.
  void Restart();
  // Ends the thread and joins it; a later Start() does not start it again.
  void Stop();

 private:
  void Run(std::stop_token stop);

  const std::function<void()> postTitle_;
  const Clock::duration hold_;
  std::mutex mutex_;                  // guards deadline_ and armed_
  std::condition_variable_any wake_;  // also ends its waits when the thread is asked to stop
  Clock::time_point deadline_;
  bool armed_ = false;            // a title post is due at deadline_
  base::StoppableThread thread_;  // last: joined before the members above go
};

}  // namespace engine
