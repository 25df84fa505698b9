/*
 * Start arms a first title post one `hold` after start-up. Each Restart moves the deadline under
 * the mutex and wakes the thread, which posts the title only when a deadline passes unmoved, then
 * disarms and sleeps until the next Restart.
 */
#include "engine/status_countdown.h"

namespace engine {

StatusCountdown::StatusCountdown(std::function<void()> postTitle, Clock::duration hold)
    : postTitle_(std::move(postTitle)), hold_(hold) {}

StatusCountdown::~StatusCountdown() { Stop(); }

void StatusCountdown::Start() {
  std::lock_guard lock(mutex_);
  if (thread_.Started()) return;
  deadline_ = Clock::now() + hold_;
  armed_ = true;
  thread_.Start([this](std::stop_token stop) { Run(stop); });
}

void StatusCountdown::Restart() {
  {
    std::lock_guard lock(mutex_);
    deadline_ = Clock::now() + hold_;
    armed_ = true;
  }
  wake_.notify_one();
}

void StatusCountdown::Stop() {
  thread_.RequestStop();
  thread_.Join();
}

void StatusCountdown::Run(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  while (!stop.stop_requested()) {
    if (!armed_) {
      wake_.wait(lock, stop, [&] { return armed_; });
      continue;
    }
    const auto deadline = deadline_;
    // Look again when the deadline moved or the thread is asked to stop.
    const bool moved = wake_.wait_until(lock, stop, deadline, [&] { return deadline_ != deadline; });
    // A Restart during the wait moved the deadline, so the loop waits again for the new one.
    if (moved || stop.stop_requested()) continue;
    armed_ = false;
    lock.unlock();
    postTitle_();
    lock.lock();
  }
}

}  // namespace engine
