/*
 * Picks, from the settings and a message's age, whether and where a chat message is queued.
 */
#include "engine/chat_routing.h"

namespace engine {

bool TooOldToHandle(std::int64_t timestamp, std::int64_t now) {
  // A message exactly 60 seconds old already counts as too old.
  return now - timestamp >= kMaxIncomingAgeSeconds;
}

std::vector<JobQueue> IncomingQueues(const RoutingSettings& settings) {
  // Empty when every setting is off, so the message then joins no queue.
  std::vector<JobQueue> queues;
  if (settings.translateIncoming) queues.push_back(JobQueue::IncomingTranslation);
  if (settings.enableRobot) queues.push_back(JobQueue::Robot);
  if (settings.speechVoice > 0) queues.push_back(JobQueue::Speech);
  return queues;
}

bool TranslateOwnMessage(const RoutingSettings& settings, bool isOwnEcho) {
  return settings.enableTranslation && !isOwnEcho;
}

}  // namespace engine
