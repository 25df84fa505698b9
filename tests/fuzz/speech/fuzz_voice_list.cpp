// Fuzz target: what "espeak-ng --voices" prints, read as the voice list and
// as the list of mbrola voices, and a voice chosen from it for a few codes.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "speech/offline_voice.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view listing(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> mbrola = speech::VoiceFiles(listing);
  const std::vector<speech::SynthVoice> voices = speech::ParseVoiceList(listing, mbrola);
  for (const wchar_t* language : {L"en", L"pt-BR", L"zh-hant", L"de-AT", L""})
    speech::ChooseVoice(voices, language);
  return 0;
}
