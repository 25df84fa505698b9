// Fuzz target: cutting a raw Google reply, headers and all.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "translate/google_exchange.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view reply(reinterpret_cast<const char*>(data), size);
  translate::CutGoogleReply(reply, true);
  translate::CutGoogleReply(reply, false);
  return 0;
}
