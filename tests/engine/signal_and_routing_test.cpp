/*
 * Checks two things. SignalWatcher hands the signals it watches to its own callback and puts the
 * earlier handler back when it goes out of scope, with only one watcher active at a time. The
 * routing helpers decide when a received message is too old to handle and which job queues the
 * switched-on features need.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "engine/chat_routing.h"
#include "engine/signal_watcher.h"

namespace {

using engine::JobQueue;

TEST(SignalWatcher, DeliversSignalsToItsThreadAndRestoresTheOldHandler) {
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<int> seen;
  // The handler before any watcher exists, compared after the watcher's scope ends to show its
  // destructor restored it.
  struct sigaction before {};
  ::sigaction(SIGUSR1, nullptr, &before);
  {
    engine::SignalWatcher watcher({SIGUSR1, SIGUSR2}, [&](int signal) {
      std::lock_guard lock(mutex);
      seen.push_back(signal);
      arrived.notify_all();
    });
    ASSERT_TRUE(watcher.Active());
    ::kill(::getpid(), SIGUSR1);
    ::kill(::getpid(), SIGUSR2);
    std::unique_lock lock(mutex);
    // kill() returns before the watcher's thread runs the callback, so the test waits up to ten
    // seconds for both signals to arrive.
    ASSERT_TRUE(arrived.wait_for(lock, std::chrono::seconds(10), [&] { return seen.size() == 2; }));
    EXPECT_EQ(seen, (std::vector<int>{SIGUSR1, SIGUSR2}));
  }
  struct sigaction after {};
  ::sigaction(SIGUSR1, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

TEST(SignalWatcher, OnlyOneAtATime) {
  engine::SignalWatcher first({SIGUSR1}, [](int) {});
  engine::SignalWatcher second({SIGUSR1}, [](int) {});
  EXPECT_TRUE(first.Active());
  // While the first watcher for SIGUSR1 exists, a second one stays inactive.
  EXPECT_FALSE(second.Active());
}

TEST(ChatRouting, ReceivedMessagesAreLeftAloneFromSixtySecondsOn) {
  EXPECT_FALSE(engine::TooOldToHandle(1000, 1059));
  // The cutoff is inclusive: 1059 − 1000 = 59 is still handled, and 1060 − 1000 = 60 is not.
  EXPECT_TRUE(engine::TooOldToHandle(1000, 1060));
  EXPECT_FALSE(engine::TooOldToHandle(1000, 990));  // a client clock ahead of ours
}

TEST(ChatRouting, QueuesFollowTheFeaturesSwitchedOn) {
  const struct {
    // By the cases below, the fourth value picks Speech only when positive: 3 and 106 do, while 0
    // and −2 do not.
    engine::RoutingSettings settings;
    std::vector<JobQueue> queues;
  } cases[] = {
      {{true, false, false, 0}, {}},  // outgoing translation alone does nothing for received text
      {{false, true, true, 3}, {JobQueue::IncomingTranslation, JobQueue::Robot, JobQueue::Speech}},
      {{false, false, true, 0}, {JobQueue::Robot}},
      {{false, false, false, -2}, {}},  // a negative narrator from a hand-edited file is no narrator
      {{false, false, false, 106}, {JobQueue::Speech}},
  };
  for (const auto& c : cases) EXPECT_EQ(engine::IncomingQueues(c.settings), c.queues);
  // A user's own message is translated only when the first setting is on and the second argument
  // is false.
  EXPECT_TRUE(engine::TranslateOwnMessage({true, false, false, 0}, false));
  EXPECT_FALSE(engine::TranslateOwnMessage({true, false, false, 0}, true));
  EXPECT_FALSE(engine::TranslateOwnMessage({false, true, true, 1}, false));
}

}  // namespace
