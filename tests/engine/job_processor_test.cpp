#include "engine/job_processor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "base/cancellation.h"
#include "engine/status_countdown.h"
#include "support/eventually.h"

namespace {

using engine::JobProcessor;
using engine::JobQueue;
using engine::MessageJob;

// Records "<queue>:<body>" for every job run, in order.
struct Recorder {
  std::mutex mutex;
  std::vector<std::string> runs;
  std::promise<void> gate;  // the first job waits on it, so the test can fill the queues
  std::shared_future<void> opened = gate.get_future().share();

  std::array<JobProcessor::Consumer, 4> Consumers() {
    std::array<JobProcessor::Consumer, 4> consumers;
    for (int q = 0; q < 4; ++q)
      consumers[q] = [this, q](MessageJob&& job, std::stop_token stop) {
        if (job.body == L"gate") opened.wait();
        // Holds the processor until quitting, as a job stuck on a silent service does.
        if (job.body == L"stuck") base::SleepFor(stop, std::chrono::hours(1));
        std::lock_guard lock(mutex);
        runs.push_back(std::to_string(q) + ":" + std::string(job.body.begin(), job.body.end()));
      };
    return consumers;
  }
};

MessageJob Job(const wchar_t* body) {
  MessageJob job;
  job.body = body;
  return job;
}

TEST(JobProcessor, OnePassTakesOneJobOfEachQueueInOrder) {
  Recorder recorder;
  recorder.gate.set_value();
  JobProcessor processor(recorder.Consumers());
  // Three incoming messages with translation, robot and speech on, and two of our own,
  // all queued before the processor starts.
  for (const wchar_t* m : {L"m1", L"m2", L"m3"}) {
    processor.Append(JobQueue::IncomingTranslation, Job(m));
    processor.Append(JobQueue::Robot, Job(m));
    processor.Append(JobQueue::Speech, Job(m));
  }
  processor.Append(JobQueue::OutgoingTranslation, Job(L"o1"));
  processor.Append(JobQueue::OutgoingTranslation, Job(L"o2"));
  processor.Start();
  for (int q = 0; q < 4; ++q)
    EXPECT_TRUE(testing_support::Eventually([&] { return processor.Pending(static_cast<JobQueue>(q)) == 0; },
                                            std::chrono::seconds(60)))
        << "queue " << q << " was never emptied";
  processor.RequestStop();
  processor.Join();  // the last job finishes before the thread ends
  // Our own messages first, then the received ones a message at a time.
  const std::vector<std::string> expected = {"3:o1", "3:o2", "0:m1", "1:m1", "2:m1", "0:m2",
                                             "1:m2", "2:m2", "0:m3", "1:m3", "2:m3"};
  EXPECT_EQ(recorder.runs, expected);
}

TEST(JobProcessor, TheUsersMessageWaitsOnlyForTheJobInProgress) {
  Recorder recorder;
  JobProcessor processor(recorder.Consumers());
  processor.Start();
  // A received message whose translation is running, with its robot and
  // speech jobs and many more received messages waiting behind it.
  processor.Append(JobQueue::IncomingTranslation, Job(L"gate"));
  processor.Append(JobQueue::Robot, Job(L"gate"));
  processor.Append(JobQueue::Speech, Job(L"gate"));
  ASSERT_TRUE(testing_support::Eventually(
      [&] { return processor.Pending(JobQueue::IncomingTranslation) == 0; }, std::chrono::seconds(60)))
      << "the first job never started";
  std::vector<std::wstring> received;
  for (int i = 0; i < 20; ++i) {
    received.push_back(L"m" + std::to_wstring(i));
    for (JobQueue queue : {JobQueue::IncomingTranslation, JobQueue::Robot, JobQueue::Speech})
      processor.Append(queue, Job(received.back().c_str()));
  }
  processor.Append(JobQueue::OutgoingTranslation, Job(L"o1"));
  processor.Append(JobQueue::OutgoingTranslation, Job(L"o2"));
  recorder.gate.set_value();
  EXPECT_TRUE(testing_support::Eventually(
      [&] {
        std::lock_guard lock(recorder.mutex);
        return recorder.runs.size() == 3 + 3 * received.size() + 2;
      },
      std::chrono::seconds(60)));
  processor.RequestStop();
  processor.Join();
  ASSERT_GE(recorder.runs.size(), 6u);
  // The rest of the interrupted pass comes after them, then the next message.
  EXPECT_EQ(std::vector<std::string>(recorder.runs.begin(), recorder.runs.begin() + 6),
            (std::vector<std::string>{"0:gate", "3:o1", "3:o2", "1:gate", "2:gate", "0:m0"}));
}

TEST(JobProcessor, ReceivedMessagesBeyondTheBoundAreSkippedOldestFirst) {
  constexpr std::size_t kChar = sizeof(wchar_t);
  const struct {
    const char* name;
    engine::IncomingBound bound;
    std::vector<std::pair<JobQueue, const wchar_t*>> queued;  // behind the running job
    std::vector<std::string> runs;                            // after it
    std::vector<std::size_t> reports;
  } cases[] = {
      {"too many messages",
       {3, 1 << 20},
       {{JobQueue::IncomingTranslation, L"m1"},
        {JobQueue::IncomingTranslation, L"m2"},
        {JobQueue::IncomingTranslation, L"m3"},
        {JobQueue::IncomingTranslation, L"m4"},
        {JobQueue::IncomingTranslation, L"m5"}},
       {"0:m3", "0:m4", "0:m5"},
       {2}},
      {"too much text",
       {100, 7 * kChar},
       {{JobQueue::IncomingTranslation, L"m1"},
        {JobQueue::IncomingTranslation, L"m2"},
        {JobQueue::IncomingTranslation, L"longer"}},
       {"0:longer"},
       {2}},
      {"a message longer than the bound still waits, alone",
       {100, 4 * kChar},
       {{JobQueue::IncomingTranslation, L"m1"}, {JobQueue::IncomingTranslation, L"too long"}},
       {"0:too long"},
       {1}},
      // Only received messages waiting for translation count, and only they go.
      {"the other queues are never skipped",
       {1, 1 << 20},
       {{JobQueue::OutgoingTranslation, L"o1"},
        {JobQueue::OutgoingTranslation, L"o2"},
        {JobQueue::Robot, L"r1"},
        {JobQueue::Robot, L"r2"},
        {JobQueue::Speech, L"s1"},
        {JobQueue::Speech, L"s2"},
        {JobQueue::IncomingTranslation, L"m1"}},
       {"3:o1", "3:o2", "1:r1", "2:s1", "0:m1", "1:r2", "2:s2"},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder recorder;
    std::mutex mutex;
    std::vector<std::size_t> reports;
    JobProcessor processor(recorder.Consumers(), c.bound, [&](std::size_t skipped) {
      std::lock_guard lock(mutex);
      reports.push_back(skipped);
    });
    processor.Start();
    processor.Append(JobQueue::IncomingTranslation, Job(L"gate"));
    ASSERT_TRUE(testing_support::Eventually(
        [&] { return processor.Pending(JobQueue::IncomingTranslation) == 0; }, std::chrono::seconds(60)))
        << "the first job never started";
    for (const auto& [queue, body] : c.queued) processor.Append(queue, Job(body));
    recorder.gate.set_value();
    EXPECT_TRUE(testing_support::Eventually(
        [&] {
          std::lock_guard lock(recorder.mutex);
          return recorder.runs.size() >= 1 + c.runs.size();
        },
        std::chrono::seconds(60)));
    processor.RequestStop();
    processor.Join();
    std::vector<std::string> expected = {"0:gate"};
    expected.insert(expected.end(), c.runs.begin(), c.runs.end());
    EXPECT_EQ(recorder.runs, expected);
    EXPECT_EQ(reports, c.reports);
  }
}

TEST(JobProcessor, StopEndsTheRunningJobsWaitAndDropsQueuedJobs) {
  Recorder recorder;
  recorder.gate.set_value();
  JobProcessor processor(recorder.Consumers());
  processor.Start();
  processor.Append(JobQueue::IncomingTranslation, Job(L"stuck"));
  processor.Append(JobQueue::Robot, Job(L"late"));
  processor.Append(JobQueue::Speech, Job(L"late"));
  // Wait until the stuck job is running, then stop while the others are queued.
  EXPECT_TRUE(testing_support::Eventually(
      [&] { return processor.Pending(JobQueue::IncomingTranslation) == 0; }, std::chrono::seconds(60)))
      << "the first job never started";
  processor.RequestStop();
  processor.Append(JobQueue::Robot, Job(L"after-stop"));
  EXPECT_TRUE(processor.JoinUntil(std::chrono::steady_clock::now() + std::chrono::hours(1)));
  EXPECT_EQ(recorder.runs, std::vector<std::string>{"0:stuck"});
}

TEST(StatusCountdown, TitleReturnsOnceAfterEachStatusLine) {
  std::mutex mutex;
  std::condition_variable posted;
  int titles = 0;
  constexpr auto kHold = std::chrono::milliseconds(50);
  engine::StatusCountdown countdown(
      [&] {
        std::lock_guard lock(mutex);
        ++titles;
        posted.notify_all();
      },
      kHold);
  countdown.Start();
  std::unique_lock lock(mutex);
  ASSERT_TRUE(posted.wait_for(lock, std::chrono::seconds(10), [&] { return titles == 1; }));
  // Nothing else shown: the title stays, and is not posted again.
  posted.wait_for(lock, 4 * kHold, [&] { return titles > 1; });
  EXPECT_EQ(titles, 1);
  lock.unlock();
  countdown.Restart();  // a status line was shown
  lock.lock();
  ASSERT_TRUE(posted.wait_for(lock, std::chrono::seconds(10), [&] { return titles == 2; }));
  lock.unlock();
  countdown.Stop();
}

TEST(StatusCountdown, StopEndsAPendingHoldWithoutPostingTheTitle) {
  std::atomic<int> titles{0};
  // A hold no test outlives: Stop() has to cut the wait short, and a wait
  // cut short is no reason to post the title.
  engine::StatusCountdown countdown([&] { ++titles; }, std::chrono::hours(1));
  countdown.Start();
  countdown.Restart();
  countdown.Stop();
  EXPECT_EQ(titles.load(), 0);
  countdown.Start();  // a start after Stop() posts nothing either
  countdown.Restart();
  countdown.Stop();
  EXPECT_EQ(titles.load(), 0);
}

}  // namespace
