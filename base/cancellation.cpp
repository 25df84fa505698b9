#include "base/cancellation.h"

namespace base {

bool SleepFor(std::stop_token stop, std::chrono::nanoseconds duration) {
  if (stop.stop_requested()) return false;
  std::mutex mutex;  // only for the condition variable: nothing else is shared
  std::condition_variable_any wake;
  std::unique_lock lock(mutex);
  // The predicate never holds: the wait ends on time-out or on stop.
  wake.wait_for(lock, stop, duration, [] { return false; });
  return !stop.stop_requested();
}

StoppableThread::~StoppableThread() {
  RequestStop();
  Join();
}

void StoppableThread::Start(std::function<void(std::stop_token)> body) {
  if (thread_.joinable()) return;
  thread_ = std::thread([finish = finish_, token = stop_.get_token(), body = std::move(body)] {
    body(token);
    {
      std::lock_guard lock(finish->mutex);
      finish->done = true;
    }
    finish->ended.notify_all();
  });
}

bool StoppableThread::JoinUntil(Clock::time_point deadline) {
  if (!thread_.joinable()) return true;
  if (thread_.get_id() == std::this_thread::get_id()) return false;
  {
    std::unique_lock lock(finish_->mutex);
    if (!finish_->ended.wait_until(lock, deadline, [this] { return finish_->done; })) return false;
  }
  // The body has returned; only the thread's own exit is left.
  thread_.join();
  return true;
}

void StoppableThread::Join() {
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

}  // namespace base
