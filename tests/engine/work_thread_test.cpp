/*
 * Tests WorkThread, a single worker thread that runs requests posted to it. A request already
 * waiting, or a MassMessage already running, is refused. After a stop, a request still waiting
 * never runs, while the running one sees the stop through its stop_token. Post never blocks the
 * caller and returns whether the request was taken.
 */
#include "engine/work_thread.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "base/cancellation.h"
#include "support/eventually.h"

namespace {

using engine::WorkRequest;
using engine::WorkThread;
using namespace std::chrono_literals;

TEST(WorkThread, PostingNeverBlocksAndDuplicatesAreQueuedOnce) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::mutex mutex;
  std::vector<WorkRequest> ran;
  WorkThread thread([&](WorkRequest request, std::stop_token) {
    // The first broadcast blocks here until release, keeping the thread busy so the posts below
    // meet a running request.
    if (request == WorkRequest::MassMessage) released.wait();
    std::lock_guard lock(mutex);
    ran.push_back(request);
  });
  thread.Start();
  ASSERT_TRUE(thread.Post(WorkRequest::MassMessage));
  ASSERT_TRUE(testing_support::Eventually([&] { return thread.Running() == WorkRequest::MassMessage; }, 60s))
      << "the broadcast never started";

  // While the first broadcast runs, more are ignored; other requests queue once each.
  EXPECT_FALSE(thread.Post(WorkRequest::MassMessage));
  // RefreshContacts is accepted once; the second post is refused because one is already waiting.
  EXPECT_TRUE(thread.Post(WorkRequest::RefreshContacts));
  EXPECT_FALSE(thread.Post(WorkRequest::RefreshContacts));
  EXPECT_TRUE(thread.Post(WorkRequest::ManualUpdateCheck));
  release.set_value();
  EXPECT_TRUE(testing_support::Eventually([&] { return thread.Idle(); }, 60s))
      << "the queued requests never ran";
  // Once the earlier broadcast has ended, a new MassMessage is accepted again.
  EXPECT_TRUE(thread.Post(WorkRequest::MassMessage)) << "a new broadcast once the last one ended";
  EXPECT_TRUE(testing_support::Eventually([&] { return thread.Idle(); }, 60s)) << "the broadcast never ended";
  thread.RequestStop();
  thread.Join();
  // After Join, Post refuses every request.
  EXPECT_FALSE(thread.Post(WorkRequest::RefreshContacts)) << "nothing runs after the end";
  const std::vector<WorkRequest> expected = {WorkRequest::MassMessage, WorkRequest::RefreshContacts,
                                             WorkRequest::ManualUpdateCheck, WorkRequest::MassMessage};
  EXPECT_EQ(ran, expected);
}

TEST(WorkThread, StopReachesTheRunningRequest) {
  std::promise<void> running;
  WorkThread thread([&](WorkRequest, std::stop_token stop) {
    running.set_value();
    // SleepFor returns as soon as a stop is requested, so JoinUntil finishes long before its
    // one-hour deadline.
    base::SleepFor(stop, std::chrono::hours(1));  // an update check in its pause
  });
  thread.Start();
  ASSERT_TRUE(thread.Post(WorkRequest::AutomaticUpdateCheck));
  running.get_future().wait();
  // Posted while the update check still runs; RequestStop drops it, so it never runs and the
  // thread ends idle.
  EXPECT_TRUE(thread.Post(WorkRequest::RefreshContacts));
  thread.RequestStop();
  EXPECT_TRUE(thread.JoinUntil(std::chrono::steady_clock::now() + std::chrono::hours(1)));
  EXPECT_TRUE(thread.Idle()) << "the waiting request was dropped";
}

}  // namespace
