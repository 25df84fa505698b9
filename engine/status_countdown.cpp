#include "engine/status_countdown.h"

namespace engine {

StatusCountdown::StatusCountdown(std::function<void()> postTitle, Clock::duration hold)
    : postTitle_(std::move(postTitle)), hold_(hold) {}

StatusCountdown::~StatusCountdown() { Stop(); }

void StatusCountdown::Start() {
  std::lock_guard lock(mutex_);
  if (thread_.joinable()) return;
  deadline_ = Clock::now() + hold_;
  armed_ = true;
  thread_ = std::thread([this] { Run(); });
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
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void StatusCountdown::Run() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (!armed_) {
      wake_.wait(lock, [&] { return stopping_ || armed_; });
      continue;
    }
    const auto deadline = deadline_;
    if (wake_.wait_until(lock, deadline, [&] { return stopping_ || deadline_ != deadline; })) continue;
    armed_ = false;
    lock.unlock();
    postTitle_();
    lock.lock();
  }
}

}  // namespace engine
