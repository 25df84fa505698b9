#pragma once
// The work thread: runs slow requests (contact refresh, mass message, update
// checks) one after another, off the GUI thread. Posting never blocks, so the
// GUI thread can hand work over without waiting for the thread to be idle.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>

#include "base/cancellation.h"

namespace engine {

enum class WorkRequest : int {
  RefreshContacts = 2,
  MassMessage = 3,
  AutomaticUpdateCheck = 4,
  ManualUpdateCheck = 5,
  RandomRobotId = 6,  // "Random ID" of the robot page
};

class WorkThread {
 public:
  // Receives the thread's stop token: every wait of a request ends when it
  // is requested (see base/cancellation.h).
  using Handler = std::function<void(WorkRequest, std::stop_token)>;

  explicit WorkThread(Handler handler);
  ~WorkThread();
  WorkThread(const WorkThread&) = delete;
  WorkThread& operator=(const WorkThread&) = delete;

  void Start();
  // Any thread, never blocks. A request that is already waiting is not queued
  // twice, and a mass message is not queued while another one is waiting or
  // running. Returns whether the request was queued.
  bool Post(WorkRequest request);
  // Returns at once: waiting requests are dropped, and the running one's stop
  // token is requested, so its waits end and it returns soon.
  void RequestStop();
  void Join();
  // The same with a bound: false when the thread was still running at `deadline`.
  bool JoinUntil(base::StoppableThread::Clock::time_point deadline);

  // The request being run, if any.
  std::optional<WorkRequest> Running() const;
  bool Idle() const;

 private:
  void Run(std::stop_token stop);

  const Handler handler_;
  mutable std::mutex mutex_;  // guards pending_, running_, stopping_
  std::condition_variable wake_;
  std::deque<WorkRequest> pending_;
  std::optional<WorkRequest> running_;
  bool stopping_ = false;
  base::StoppableThread thread_;
};

}  // namespace engine
