#include "engine/chat_routing.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::JobQueue;

TEST(ChatRouting, ReceivedMessagesAreLeftAloneFromSixtySecondsOn) {
  EXPECT_FALSE(engine::TooOldToHandle(1000, 1059));
  EXPECT_TRUE(engine::TooOldToHandle(1000, 1060));
  EXPECT_FALSE(engine::TooOldToHandle(1000, 990));  // a client clock ahead of ours
}

TEST(ChatRouting, QueuesFollowTheFeaturesSwitchedOn) {
  const struct {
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
  EXPECT_TRUE(engine::TranslateOwnMessage({true, false, false, 0}, false));
  EXPECT_FALSE(engine::TranslateOwnMessage({true, false, false, 0}, true));
  EXPECT_FALSE(engine::TranslateOwnMessage({false, true, true, 1}, false));
}

}  // namespace
