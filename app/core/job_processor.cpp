/*
 * Append and RequestStop change the queues or stop flag under mutex_, then notify wake_; Run, on
 * the thread Start makes, waits for either and hands jobs to consumers unlocked.
 */
#include "app/core/job_processor.h"

namespace appcore {

JobProcessor::JobProcessor(std::array<Consumer, kJobQueueCount> consumers)
    : consumers_(std::move(consumers)) {}

JobProcessor::~JobProcessor() {
  RequestStop();
  Join();
}

void JobProcessor::Start() {
  // A second call while the thread exists does nothing, so there is never more than one worker.
  if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
}

void JobProcessor::Append(JobQueue queue, MessageJob job) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    queues_[static_cast<int>(queue)].push_back(std::move(job));
  }
  wake_.notify_one();
}

void JobProcessor::RequestStop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
}

void JobProcessor::Join() {
  // Joining from the worker itself, as when a consumer destroys the processor, would throw, so it
  // is skipped then.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

std::size_t JobProcessor::Pending(JobQueue queue) const {
  std::lock_guard lock(mutex_);
  return queues_[static_cast<int>(queue)].size();
}

void JobProcessor::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] {
      if (stopping_) return true;
      for (const auto& queue : queues_)
        if (!queue.empty()) return true;
      return false;
    });
    for (int q = 0; q < kJobQueueCount; ++q) {
      // Checked before every job, so a stop request leaves the rest of the pass unrun.
      if (stopping_) return;
      auto& queue = queues_[q];
      if (queue.empty()) continue;
      MessageJob job = std::move(queue.front());
      queue.pop_front();
      // Consumers make web requests; never hold the queues while they run.
      lock.unlock();
      if (consumers_[q]) consumers_[q](std::move(job));
      lock.lock();
    }
  }
}

}  // namespace appcore
