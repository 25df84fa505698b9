#pragma once
// The single consumer of the four job queues. Jobs run one at a time on one
// thread. The user's own message waits for nothing but the job in progress:
// whenever a job of the outgoing queue is waiting, it is the next to run.
// Otherwise each pass takes at most one job from each of the other queues, in
// the order 0, 1, 2, so the three jobs of one incoming message run together.
// Every queue keeps its own order. The thread sleeps while all queues are
// empty.

#include <array>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <stop_token>

#include "base/cancellation.h"
#include "engine/message_job.h"

namespace engine {

// How much may wait in the incoming translation queue. A flood of received
// messages must not grow the memory without end while one translation
// waits for a slow service: beyond either limit the oldest waiting
// messages of that queue are skipped. The newest always stays, however
// long it is. The other queues are not bounded; the user's own messages
// are never skipped.
struct IncomingBound {
  std::size_t messages = 100;
  std::size_t textBytes = std::size_t{1} << 20;  // the bodies' size in memory
};

class JobProcessor {
 public:
  // Receives the processor's stop token: every wait of a job ends when it
  // is requested (see base/cancellation.h).
  using Consumer = std::function<void(MessageJob&&, std::stop_token)>;

  // Told how many received messages were skipped since it was last told, on
  // the processor's thread before it runs its next job: one report for a
  // whole flood rather than one per message.
  using SkipReport = std::function<void(std::size_t skipped)>;

  // `consumers[q]` runs the jobs of queue q on the processor's thread.
  explicit JobProcessor(std::array<Consumer, kJobQueueCount> consumers, IncomingBound bound = {},
                        SkipReport skipped = {});
  ~JobProcessor();
  JobProcessor(const JobProcessor&) = delete;
  JobProcessor& operator=(const JobProcessor&) = delete;

  void Start();
  // Any thread. Jobs appended after a stop request are dropped.
  void Append(JobQueue queue, MessageJob job);
  // Returns at once: queued jobs never run, and the running job's stop token
  // is requested, so its waits end and it returns soon.
  void RequestStop();
  // Waits for the thread to end (after RequestStop; the destructor does both).
  void Join();
  // The same with a bound: false when the thread was still running at `deadline`.
  bool JoinUntil(base::StoppableThread::Clock::time_point deadline);

  std::size_t Pending(JobQueue queue) const;

 private:
  void Run(std::stop_token stop);

  static std::size_t TextBytes(const MessageJob& job) { return job.body.size() * sizeof(wchar_t); }

  const std::array<Consumer, kJobQueueCount> consumers_;
  const IncomingBound bound_;
  const SkipReport skipped_;
  mutable std::mutex mutex_;  // guards the members below
  std::condition_variable wake_;
  std::array<std::deque<MessageJob>, kJobQueueCount> queues_;
  std::size_t incomingBytes_ = 0;      // the text waiting in the incoming translation queue
  std::size_t skippedUnreported_ = 0;  // skipped received messages not reported yet
  bool stopping_ = false;
  base::StoppableThread thread_;
};

}  // namespace engine
