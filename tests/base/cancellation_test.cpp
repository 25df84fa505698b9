/*
 * Tests the stop-aware sleep and thread helpers: SleepFor returns false when its token is stopped,
 * before or during the sleep, and true after sleeping the full time; StoppableThread hands its
 * body a stop token, and JoinUntil gives up at its deadline while a body that ignores the token
 * keeps running.
 */
#include "base/cancellation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

namespace {

using namespace std::chrono_literals;

TEST(SleepFor, EndsAtOnceOnStopAndReportsIt) {
  std::stop_source stop;
  std::promise<void> sleeping;
  auto slept = std::async(std::launch::async, [&] {
    sleeping.set_value();
    return base::SleepFor(stop.get_token(), 1h);
  });
  // Waits until the worker runs, so the stop request comes while the hour-long sleep is under way
  // or about to start; either way SleepFor must report false.
  sleeping.get_future().wait();
  stop.request_stop();
  EXPECT_FALSE(slept.get()) << "a stopped sleep says so";
  EXPECT_FALSE(base::SleepFor(stop.get_token(), 1h)) << "an already stopped token does not sleep";
  EXPECT_TRUE(base::SleepFor(std::stop_token(), 1ms)) << "a token that cannot stop sleeps the whole time";
}

TEST(StoppableThread, StopReachesTheBodyAndTheJoinIsBounded) {
  std::atomic<bool> release{false};
  base::StoppableThread stubborn;  // ignores its token until released
  stubborn.Start([&](std::stop_token) {
    while (!release) std::this_thread::yield();
  });
  base::StoppableThread obedient;
  obedient.Start([](std::stop_token stop) {
    while (base::SleepFor(stop, 1h)) {
    }
  });

  stubborn.RequestStop();
  obedient.RequestStop();
  EXPECT_TRUE(obedient.JoinUntil(base::StoppableThread::Clock::now() + 1h));
  // A deadline of now makes this an immediate check while the body still spins; once it is
  // released, the later join shows the thread can still be joined.
  EXPECT_FALSE(stubborn.JoinUntil(base::StoppableThread::Clock::now()))
      << "a body that does not return is not waited for past the deadline";
  release = true;
  EXPECT_TRUE(stubborn.JoinUntil(base::StoppableThread::Clock::now() + 1h));
  EXPECT_TRUE(base::StoppableThread().JoinUntil(base::StoppableThread::Clock::now())) << "never started";
}

}  // namespace
