// Fuzz target: the bot service's replies (talk and most-active page) and the
// robot's translation reply, headers and all.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "robot/robot_translate.h"
#include "robot/talk_exchange.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view reply(reinterpret_cast<const char*>(data), size);
  robot::ParseTalkReply(reply);
  robot::ParseMostActive(reply);
  robot::DetectedLanguage(reply);
  return 0;
}
