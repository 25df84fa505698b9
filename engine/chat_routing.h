#pragma once
// Which job queues a chat message goes to. Received messages are acted on
// only while they are fresh: after a reconnect the client reports old
// messages again, and answering or reading those aloud would surprise people.

#include <cstdint>
#include <vector>

#include "engine/message_job.h"

namespace engine {

// A received message this many seconds old or older is left alone.
inline constexpr std::int64_t kMaxIncomingAgeSeconds = 60;

struct RoutingSettings {
  bool enableTranslation = false;  // EnableTranslation
  bool translateIncoming = false;  // TranslateIncoming
  bool enableRobot = false;        // EnableRobot
  int speechVoice = 0;             // SpeechVoice; above 0 means a narrator is chosen
};

// `timestamp` and `now` are Unix seconds.
bool TooOldToHandle(std::int64_t timestamp, std::int64_t now);

// The queues for a received message, in the order the jobs are appended.
std::vector<JobQueue> IncomingQueues(const RoutingSettings& settings);

// The user's own message is translated unless it is the echo of a text the
// program wrote itself.
bool TranslateOwnMessage(const RoutingSettings& settings, bool isOwnEcho);

}  // namespace engine
