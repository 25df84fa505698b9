/*
 * Runs posted requests one at a time on a thread of its own. Post appends to pending_ under mutex_
 * and wakes Run, which takes the front request, marks it in running_ and calls the handler.
 * RequestStop sets stopping_ and empties the queue, so Post refuses work from then on.
 */
#include "engine/work_thread.h"

#include <algorithm>

namespace engine {

WorkThread::WorkThread(Handler handler) : handler_(std::move(handler)) {}

WorkThread::~WorkThread() {
  // Stop comes before join, or Join would wait on a thread still blocked on wake_.
  RequestStop();
  Join();
}

void WorkThread::Start() {
  thread_.Start([this](std::stop_token stop) { Run(stop); });
}

bool WorkThread::Post(WorkRequest request) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return false;
    // Only a waiting duplicate is refused; a request that is running may be queued again, except a
    // mass message (next check).
    if (std::find(pending_.begin(), pending_.end(), request) != pending_.end()) return false;
    if (request == WorkRequest::MassMessage && running_ == WorkRequest::MassMessage) return false;
    pending_.push_back(request);
  }
  wake_.notify_one();
  return true;
}

void WorkThread::RequestStop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    pending_.clear();
  }
  thread_.RequestStop();
  wake_.notify_one();
}

void WorkThread::Join() { thread_.Join(); }

bool WorkThread::JoinUntil(base::StoppableThread::Clock::time_point deadline) {
  return thread_.JoinUntil(deadline);
}

std::optional<WorkRequest> WorkThread::Running() const {
  std::lock_guard lock(mutex_);
  return running_;
}

bool WorkThread::Idle() const {
  std::lock_guard lock(mutex_);
  return !running_ && pending_.empty();
}

void WorkThread::Run(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
    if (stopping_) return;
    running_ = pending_.front();
    pending_.pop_front();
    const WorkRequest request = *running_;
    // Unlocked for the handler, so Post, Running and Idle never wait for a request to finish.
    lock.unlock();
    handler_(request, stop);
    lock.lock();
    running_.reset();
  }
}

}  // namespace engine
