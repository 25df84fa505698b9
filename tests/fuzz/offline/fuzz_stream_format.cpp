// Fuzz target: the last stage's output decoded as the answer to a message
// with our closing tag, and the message itself sent through the stages'
// format and back unchanged. The input is
//   <tag digits> '\n' <message, UTF-8> '\0' <the stages' output>
// (each part may be missing); the seeds are real outputs of the installed pairs.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "offline/stream_format.h"
#include "text/text_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t digits = 0;
  while (digits < input.size() && digits < 20 && input[digits] >= '0' && input[digits] <= '9') ++digits;
  const std::string_view tag = input.substr(0, digits);
  input.remove_prefix(digits);
  if (!input.empty() && input.front() == '\n') input.remove_prefix(1);
  const std::size_t end = input.find('\0');
  const std::wstring message = text::FromUtf8(input.substr(0, end));
  const std::string_view output = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);

  if (const auto answer = offline::DecodeFromStream(output, message, tag)) {
    if (answer->unknown > answer->words) std::abort();
    if (answer->text.size() > output.size()) std::abort();
  }

  // A stage that passes everything on unchanged gives the message back as it was.
  const std::string encoded = offline::EncodeForStream(message, tag);
  if (encoded.find('\0') != std::string::npos) std::abort();  // would end the message early
  const auto back = offline::DecodeFromStream(encoded, message, tag);
  if (!back || back->text != message) std::abort();
  return 0;
}
