#pragma once

#include <cstdint>
#include <string>

namespace engine {

// One chat message handed to a feature. Each queue gets its own copy.
struct MessageJob {
  std::int32_t messageId = 0;
  std::wstring body;
  bool outgoing = false;    // the signed-in user's own message
  std::wstring fromHandle;  // the author's Skype name
  std::wstring partner;     // the other party, taken from the chat name
  std::wstring chatName;
  // The speech player's generation when the message arrived: after "Stop
  // Active Speech" (or speech switched off) a message from before is not
  // spoken, however long its job waited in the queue.
  std::uint64_t speechGeneration = 0;
  // The user's own message, held by the network until the engine releases it.
  bool held = false;
};

// The queues, in the order the processor serves them.
enum class JobQueue : int { IncomingTranslation = 0, Robot = 1, Speech = 2, OutgoingTranslation = 3 };
inline constexpr int kJobQueueCount = 4;

}  // namespace engine
