/*
 * Tests a watcher that passes chosen signals to a callback: both signals sent to this process
 * arrive in the order sent, the earlier SIGUSR1 handler is back once the watcher is destroyed, and
 * a second watcher made while one exists is not active.
 */
#include "app/process/signal_watcher.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

TEST(SignalWatcher, DeliversSignalsToItsThreadAndRestoresTheOldHandler) {
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<int> seen;
  struct sigaction before {};
  ::sigaction(SIGUSR1, nullptr, &before);
  {
    process::SignalWatcher watcher({SIGUSR1, SIGUSR2}, [&](int signal) {
      std::lock_guard lock(mutex);
      seen.push_back(signal);
      arrived.notify_all();
    });
    ASSERT_TRUE(watcher.Active());
    ::kill(::getpid(), SIGUSR1);
    ::kill(::getpid(), SIGUSR2);
    std::unique_lock lock(mutex);
    // The predicate covers spurious wakeups and a callback that ran before the wait began; ten
    // seconds bounds a signal that never comes.
    ASSERT_TRUE(arrived.wait_for(lock, std::chrono::seconds(10), [&] { return seen.size() == 2; }));
    EXPECT_EQ(seen, (std::vector<int>{SIGUSR1, SIGUSR2}));
  }
  struct sigaction after {};
  ::sigaction(SIGUSR1, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

TEST(SignalWatcher, OnlyOneAtATime) {
  process::SignalWatcher first({SIGUSR1}, [](int) {});
  process::SignalWatcher second({SIGUSR1}, [](int) {});
  EXPECT_TRUE(first.Active());
  EXPECT_FALSE(second.Active());
}

}  // namespace
