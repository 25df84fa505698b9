// Fuzz target: a language file's bytes, decoded and split into texts as the
// program does when it loads an interface language.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "settings/localisation.h"
#include "text/text_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::wstring contents =
      text::DecodeTextFile(std::string_view(reinterpret_cast<const char*>(data), size));
  const auto texts = settings::ParseInterfaceTexts(contents);
  std::size_t lineEnds = 0;
  for (wchar_t c : contents) lineEnds += c == L'\n' || c == L'\r';
  if (texts.size() > lineEnds + 1) std::abort();
  for (const std::wstring& text : texts) {
    if (text.size() > settings::kMaxInterfaceTextLength) std::abort();
    if (text.find(L'\r') != std::wstring::npos) std::abort();  // a text never holds a line end of the file
  }
  return 0;
}
