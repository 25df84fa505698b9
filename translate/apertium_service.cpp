// The offline service: the installed language pairs on this machine. It has no
// web part; the job flow runs the pairs itself. Its codes are the program's own.

#include <array>

#include "translate/service_rows.h"

namespace translate {
namespace {

// The installed pairs know Portuguese, not its Brazilian variant.
constexpr std::array<LanguagePair, 1> kCodeMap{{{L"pt-BR", L"pt"}}};

}  // namespace

namespace detail {

Service ApertiumService() {
  return {.translator = Translator::kApertium,
          .label = L"Apertium (offline)",
          .imageFile = L"apertium.bmp",
          .listFile = L"",  // its languages are the installed pairs
          .sourceKey = &settings::Settings::ApertiumFromLang,
          .targetKey = &settings::Settings::ApertiumToLang,
          .codeMap = kCodeMap,
          .flags = GoogleFlags(),
          .offline = true};
}

}  // namespace detail
}  // namespace translate
