/*
 * Jobs are appended from any thread under one mutex and run on the processor's thread, which
 * sleeps until a queue has work or a stop is requested. Each turn of Run takes one job and unlocks
 * while its consumer runs. The incoming translation queue keeps a byte count beside its deque,
 * changed on each push, trim and pop. Messages trimmed from it are counted and reported together
 * before the next job.
 */
#include "engine/job_processor.h"

#include <utility>

namespace engine {

JobProcessor::JobProcessor(std::array<Consumer, kJobQueueCount> consumers, IncomingBound bound,
                           SkipReport skipped)
    : consumers_(std::move(consumers)), bound_(bound), skipped_(std::move(skipped)) {}

JobProcessor::~JobProcessor() {
  RequestStop();
  Join();
}

void JobProcessor::Start() {
  thread_.Start([this](std::stop_token stop) { Run(stop); });
}

void JobProcessor::Append(JobQueue queue, MessageJob job) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    auto& waiting = queues_[static_cast<int>(queue)];
    if (queue == JobQueue::IncomingTranslation) {
      incomingBytes_ += TextBytes(job);
      waiting.push_back(std::move(job));
      // The size > 1 test keeps the job just appended even when its text alone exceeds textBytes;
      // with the default of 100 messages, a 101st pops the oldest and counts one skip.
      while (waiting.size() > 1 && (waiting.size() > bound_.messages || incomingBytes_ > bound_.textBytes)) {
        incomingBytes_ -= TextBytes(waiting.front());
        waiting.pop_front();
        ++skippedUnreported_;
      }
    } else {
      waiting.push_back(std::move(job));
    }
  }
  wake_.notify_one();
}

void JobProcessor::RequestStop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  thread_.RequestStop();
  wake_.notify_one();
}

void JobProcessor::Join() { thread_.Join(); }

bool JobProcessor::JoinUntil(base::StoppableThread::Clock::time_point deadline) {
  return thread_.JoinUntil(deadline);
}

std::size_t JobProcessor::Pending(JobQueue queue) const {
  std::lock_guard lock(mutex_);
  return queues_[static_cast<int>(queue)].size();
}

void JobProcessor::Run(std::stop_token stop) {
  constexpr int kOutgoing = static_cast<int>(JobQueue::OutgoingTranslation);
  int next = 0;  // the next of the other queues in the current pass
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] {
      if (stopping_) return true;
      for (const auto& queue : queues_)
        if (!queue.empty()) return true;
      return false;
    });
    if (stopping_) return;
    int q = kOutgoing;
    if (queues_[kOutgoing].empty()) {
      while (next < kOutgoing && queues_[next].empty()) ++next;
      // Reaching kOutgoing ends the pass, and the wait that follows returns at once because some
      // queue still holds a job.
      if (next == kOutgoing) {
        next = 0;  // the pass is over; the next one starts from queue 0
        continue;
      }
      q = next++;
    }
    auto& queue = queues_[q];
    MessageJob job = std::move(queue.front());
    queue.pop_front();
    if (q == static_cast<int>(JobQueue::IncomingTranslation)) incomingBytes_ -= TextBytes(job);
    // Cleared under the lock, so skips counted while the consumer runs wait for the next report.
    const std::size_t skipped = std::exchange(skippedUnreported_, 0);
    // Consumers make web requests; never hold the queues while they run.
    lock.unlock();
    if (skipped > 0 && skipped_) skipped_(skipped);
    if (consumers_[q]) consumers_[q](std::move(job), stop);
    lock.lock();
  }
}

}  // namespace engine
