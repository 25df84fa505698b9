#pragma once
// The single consumer of the four job queues. Jobs run one at a time on one
// thread; each pass takes at most one job from each queue, in the order 0, 1,
// 2, 3, so the three jobs of one incoming message run together and outgoing
// translations interleave one per pass. The thread sleeps while all queues are
// empty.

#include <array>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "app/core/message_job.h"

namespace appcore {

class JobProcessor {
 public:
  using Consumer = std::function<void(MessageJob&&)>;

  // `consumers[q]` runs the jobs of queue q on the processor's thread.
  explicit JobProcessor(std::array<Consumer, kJobQueueCount> consumers);
  ~JobProcessor();
  JobProcessor(const JobProcessor&) = delete;
  JobProcessor& operator=(const JobProcessor&) = delete;

  void Start();
  // Any thread. Jobs appended after a stop request are dropped.
  void Append(JobQueue queue, MessageJob job);
  // Returns at once: the job that is running finishes, queued jobs never run.
  void RequestStop();
  // Waits for the thread to end (after RequestStop; the destructor does both).
  void Join();

  std::size_t Pending(JobQueue queue) const;

 private:
  void Run();

  const std::array<Consumer, kJobQueueCount> consumers_;
  mutable std::mutex mutex_;  // guards queues_ and stopping_
  std::condition_variable wake_;
  std::array<std::deque<MessageJob>, kJobQueueCount> queues_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace appcore
