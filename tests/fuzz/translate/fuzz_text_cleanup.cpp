// Fuzz target: CleanMessageText and DecodeNumericReferences on arbitrary text,
// checked against the straightforward versions (which are quadratic, so only
// on inputs of fuzzing size).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "text/naive_text_cleanup.h"
#include "text/text_cleanup.h"
#include "text/text_codec.h"
#include "translate/service_exchanges.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::wstring text = text::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  const bool compare = text.size() <= 8192;

  std::wstring fast = text, slow = text;
  text::CleanMessageText(fast);
  if (compare) {
    naive::CleanMessageText(slow);
    if (fast != slow) std::abort();
  }

  fast = slow = text;
  text::DecodeNumericReferences(fast);
  if (compare) {
    naive::DecodeNumericReferences(slow);
    if (fast != slow) std::abort();
  }

  fast = slow = text;
  translate::DecodeUnicodeEscapes(fast);
  if (compare) {
    naive::DecodeUnicodeEscapes(slow);
    if (fast != slow) std::abort();
  }
  return 0;
}
