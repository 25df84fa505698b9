#pragma once
// The narrators: every voice the three web speech services offer, in the order
// the narrator list shows them, and the speech rates as the services take them.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace speech {

enum class Service { kNaturalReaders, kISpeech, kGoogle };

struct Voice {
  std::wstring_view name;  // shown in the narrator list
  std::string_view code;   // sent to the service
  Service service;
};

// SpeechVoice k (1 to kVoiceCount) is row k - 1; 0 means no narrator.
inline constexpr int kVoiceCount = 106;
std::span<const Voice> Voices();

// The row `speechVoice` selects, or null when it selects none (0, negative,
// or past the last row, as a hand-edited settings file may hold).
const Voice* VoiceFor(int speechVoice);

// The text sent to the services for a SpeechRate index (0 to 6); "0" for any
// other index.
std::wstring SpeechRateValue(int rate);

// What follows each voice's name in the narrator list.
inline constexpr std::wstring_view kWebServiceSuffix = L" [web based service]";

// The voice made on this machine by the installed synthesiser, after the web
// voices. A stored choice of it is kept when the synthesiser is missing: it
// then speaks nothing, and the setting is still there once it is installed.
inline constexpr int kOfflineVoice = kVoiceCount + 1;
inline constexpr std::wstring_view kOfflineVoiceName = L"Offline voice (espeak-ng)";

// The narrator list's entries: `noNarratorText`, then every voice's name with
// kWebServiceSuffix, then kOfflineVoiceName when `offlineVoiceInstalled`.
std::vector<std::wstring> NarratorEntries(std::wstring_view noNarratorText, bool offlineVoiceInstalled);

// The entry the list selects for `speechVoice`: itself when the list has such
// an entry, else the first.
int NarratorSelection(int speechVoice, std::size_t entryCount);

}  // namespace speech
