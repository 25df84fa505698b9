// Fuzz target: cutting a raw Promt reply, headers and all.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "translate/service_exchanges.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view reply(reinterpret_cast<const char*>(data), size);
  translate::CutPromtReply(reply, L"message");
  return 0;
}
