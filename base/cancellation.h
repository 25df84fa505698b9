#pragma once
// The one way a worker waits: every wait also ends when its stop token is
// requested, so quitting never waits for a sleep, a pause between retries or a
// thread that is idle. Threads here are joined with a bound: the quit sequence
// asks them to stop, waits a little, and never for ever.
//
//   if (!base::SleepFor(stop, std::chrono::seconds(2))) return;  // quitting
//
//   base::StoppableThread thread;
//   thread.Start([](std::stop_token stop) { while (base::SleepFor(stop, 1s)) Tick(); });
//   thread.RequestStop();
//   if (!thread.JoinUntil(deadline)) ...;  // still running: leave the process anyway

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

namespace base {

// Waits `duration` unless `stop` is requested first (or already was). Returns
// true when the whole time passed, false when stopped.
bool SleepFor(std::stop_token stop, std::chrono::nanoseconds duration);

// A thread whose body receives a stop token, and which can be joined with a
// time limit. The destructor asks it to stop and joins it without a limit.
class StoppableThread {
 public:
  using Clock = std::chrono::steady_clock;

  StoppableThread() = default;
  ~StoppableThread();
  StoppableThread(const StoppableThread&) = delete;
  StoppableThread& operator=(const StoppableThread&) = delete;

  // Starts `body` once; later calls do nothing.
  void Start(std::function<void(std::stop_token)> body);
  bool Started() const { return thread_.joinable(); }
  // Returns at once. Waits made with the token end; the body should return soon.
  void RequestStop() { stop_.request_stop(); }
  std::stop_token Token() const { return stop_.get_token(); }
  // Waits until the body has returned or `deadline` passes. True when the
  // thread ended (and was joined) or never started.
  bool JoinUntil(Clock::time_point deadline);
  // Waits for the body to return, however long that takes.
  void Join();

 private:
  // Shared with the thread, so finishing never touches a destroyed object.
  struct Finish {
    std::mutex mutex;  // guards done
    std::condition_variable ended;
    bool done = false;
  };

  std::stop_source stop_;
  std::shared_ptr<Finish> finish_ = std::make_shared<Finish>();
  std::thread thread_;
};

}  // namespace base
