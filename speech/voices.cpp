/*
 * Holds the fixed table of web voices and maps the stored SpeechVoice and SpeechRate settings onto
 * it and onto the narrator list. SpeechVoice counts from one over the table, with 0 for no
 * narrator, so VoiceFor subtracts one. NarratorEntries puts the no-narrator text first, so a list
 * index and its SpeechVoice are the same number, kOfflineVoice included, as the entry after the
 * last voice. NarratorSelection maps a stored value back to a list index that exists, and
 * SpeechRateValue turns a rate index into the text the services take.
 */
#include "speech/voices.h"

#include <array>

namespace speech {
namespace {

// Comments give the SpeechVoice value that selects each row.
constexpr std::array<Voice, kVoiceCount> kVoices = {{
    {L"US-en / Mike (Male)", "1", Service::kNaturalReaders},                    // 1
    {L"US-en / Heather (Female)", "26", Service::kNaturalReaders},              // 2
    {L"US-en / Laura (Female)", "17", Service::kNaturalReaders},                // 3
    {L"US-en / Ryan (Male)", "33", Service::kNaturalReaders},                   // 4
    {L"US-en / Crystal (Female)", "11", Service::kNaturalReaders},              // 5
    {L"UK-en / Peter (Male)", "31", Service::kNaturalReaders},                  // 6
    {L"UK-en / Rachel (Female)", "32", Service::kNaturalReaders},               // 7
    {L"UK-en / Charles (Male)", "2", Service::kNaturalReaders},                 // 8
    {L"UK-en / Audrey (Female)", "3", Service::kNaturalReaders},                // 9
    {L"UK-en / Graham (Male)", "25", Service::kNaturalReaders},                 // 10
    {L"French / Bruno (Male)", "22", Service::kNaturalReaders},                 // 11
    {L"French / Alice (Female)", "21", Service::kNaturalReaders},               // 12
    {L"French / Alain (Male)", "7", Service::kNaturalReaders},                  // 13
    {L"French / Juliette (Female)", "8", Service::kNaturalReaders},             // 14
    {L"German / Klaus (Male)", "28", Service::kNaturalReaders},                 // 15
    {L"German / Sarah (Female)", "35", Service::kNaturalReaders},               // 16
    {L"German / Reiner (Male)", "5", Service::kNaturalReaders},                 // 17
    {L"German / Klara (Female)", "6", Service::kNaturalReaders},                // 18
    {L"Spanish / Rosa (Female)", "20", Service::kNaturalReaders},               // 19
    {L"Spanish / Alberto (Male)", "19", Service::kNaturalReaders},              // 20
    {L"Italian / Vittorio (Male)", "36", Service::kNaturalReaders},             // 21
    {L"Italian / Chiara (Female)", "23", Service::kNaturalReaders},             // 22
    {L"US English Female (default)", "usenglishfemale", Service::kISpeech},     // 23
    {L"US English Male", "usenglishmale", Service::kISpeech},                   // 24
    {L"UK English Female", "ukenglishfemale", Service::kISpeech},               // 25
    {L"UK English Male", "ukenglishmale", Service::kISpeech},                   // 26
    {L"Australian English Female", "auenglishfemale", Service::kISpeech},       // 27
    {L"US Spanish Female", "usspanishfemale", Service::kISpeech},               // 28
    {L"US Spanish Male", "usspanishmale", Service::kISpeech},                   // 29
    {L"Chinese Female", "chchinesefemale", Service::kISpeech},                  // 30
    {L"Chinese Male", "chchinesemale", Service::kISpeech},                      // 31
    {L"Hong Kong Cantonese Female", "hkchinesefemale", Service::kISpeech},      // 32
    {L"Taiwan Chinese Female", "twchinesefemale", Service::kISpeech},           // 33
    {L"Japanese Female", "jpjapanesefemale", Service::kISpeech},                // 34
    {L"Japanese Male", "jpjapanesemale", Service::kISpeech},                    // 35
    {L"Korean Female", "krkoreanfemale", Service::kISpeech},                    // 36
    {L"Korean Male", "krkoreanmale", Service::kISpeech},                        // 37
    {L"Canadian English Female", "caenglishfemale", Service::kISpeech},         // 38
    {L"Hungarian Female", "huhungarianfemale", Service::kISpeech},              // 39
    {L"Brazilian Portuguese Female", "brportuguesefemale", Service::kISpeech},  // 40
    {L"European Portuguese Female", "eurportuguesefemale", Service::kISpeech},  // 41
    {L"European Portuguese Male", "eurportuguesemale", Service::kISpeech},      // 42
    {L"European Spanish Female", "eurspanishfemale", Service::kISpeech},        // 43
    {L"European Spanish Male", "eurspanishmale", Service::kISpeech},            // 44
    {L"European Catalan Female", "eurcatalanfemale", Service::kISpeech},        // 45
    {L"European Czech Female", "eurczechfemale", Service::kISpeech},            // 46
    {L"European Danish Female", "eurdanishfemale", Service::kISpeech},          // 47
    {L"European Finnish Female", "eurfinnishfemale", Service::kISpeech},        // 48
    {L"European French Female", "eurfrenchfemale", Service::kISpeech},          // 49
    {L"European French Male", "eurfrenchmale", Service::kISpeech},              // 50
    {L"European Norwegian Female", "eurnorwegianfemale", Service::kISpeech},    // 51
    {L"European Dutch Female", "eurdutchfemale", Service::kISpeech},            // 52
    {L"European Polish Female", "eurpolishfemale", Service::kISpeech},          // 53
    {L"European Italian Female", "euritalianfemale", Service::kISpeech},        // 54
    {L"European Italian Male", "euritalianmale", Service::kISpeech},            // 55
    {L"European Turkish Female", "eurturkishfemale", Service::kISpeech},        // 56
    {L"European Turkish Male", "eurturkishmale", Service::kISpeech},            // 57
    {L"European German Female", "eurgermanfemale", Service::kISpeech},          // 58
    {L"European German Male", "eurgermanmale", Service::kISpeech},              // 59
    {L"Russian Female", "rurussianfemale", Service::kISpeech},                  // 60
    {L"Russian Male", "rurussianmale", Service::kISpeech},                      // 61
    {L"Swedish Female", "swswedishfemale", Service::kISpeech},                  // 62
    {L"Canadian French Female", "cafrenchfemale", Service::kISpeech},           // 63
    {L"Afrikaans (Google)", "af", Service::kGoogle},                            // 64
    {L"Albanian (Google)", "sq", Service::kGoogle},                             // 65
    {L"Arabic (Google)", "ar", Service::kGoogle},                               // 66
    {L"Armenian (Google)", "hy", Service::kGoogle},                             // 67
    {L"Bosnian (Google)", "bs", Service::kGoogle},                              // 68
    {L"Catalan (Google)", "ca", Service::kGoogle},                              // 69
    {L"Chinese (Google)", "zh-CN", Service::kGoogle},                           // 70
    {L"Croatian (Google)", "hr", Service::kGoogle},                             // 71
    {L"Czech (Google)", "cs", Service::kGoogle},                                // 72
    {L"Danish (Google)", "da", Service::kGoogle},                               // 73
    {L"Dutch (Google)", "nl", Service::kGoogle},                                // 74
    {L"English (Google)", "en", Service::kGoogle},                              // 75
    {L"Esperanto (Google)", "eo", Service::kGoogle},                            // 76
    {L"Finnish (Google)", "fi", Service::kGoogle},                              // 77
    {L"French (Google)", "fr", Service::kGoogle},                               // 78
    {L"German (Google)", "de", Service::kGoogle},                               // 79
    {L"Greek (Google)", "el", Service::kGoogle},                                // 80
    {L"Haitian Creole (Google)", "ht", Service::kGoogle},                       // 81
    {L"Hindi (Google)", "hi", Service::kGoogle},                                // 82
    {L"Hungarian (Google)", "hu", Service::kGoogle},                            // 83
    {L"Icelandic (Google)", "is", Service::kGoogle},                            // 84
    {L"Indonesian (Google)", "id", Service::kGoogle},                           // 85
    {L"Italian (Google)", "it", Service::kGoogle},                              // 86
    {L"Japanese (Google)", "ja", Service::kGoogle},                             // 87
    {L"Korean (Google)", "ko", Service::kGoogle},                               // 88
    {L"Latin (Google)", "la", Service::kGoogle},                                // 89
    {L"Latvian (Google)", "lv", Service::kGoogle},                              // 90
    {L"Macedonian (Google)", "mk", Service::kGoogle},                           // 91
    {L"Norwegian (Google)", "no", Service::kGoogle},                            // 92
    {L"Polish (Google)", "pl", Service::kGoogle},                               // 93
    {L"Portuguese (Google)", "pt", Service::kGoogle},                           // 94
    {L"Romanian (Google)", "ro", Service::kGoogle},                             // 95
    {L"Russian (Google)", "ru", Service::kGoogle},                              // 96
    {L"Serbian (Google)", "sr", Service::kGoogle},                              // 97
    {L"Slovak (Google)", "sk", Service::kGoogle},                               // 98
    {L"Spanish (Google)", "es", Service::kGoogle},                              // 99
    {L"Swahili (Google)", "sw", Service::kGoogle},                              // 100
    {L"Swedish (Google)", "sv", Service::kGoogle},                              // 101
    {L"Tamil (Google)", "ta", Service::kGoogle},                                // 102
    {L"Thai (Google)", "th", Service::kGoogle},                                 // 103
    {L"Turkish (Google)", "tr", Service::kGoogle},                              // 104
    {L"Vietnamese (Google)", "vi", Service::kGoogle},                           // 105
    {L"Welsh (Google)", "cy", Service::kGoogle},                                // 106
}};

}  // namespace

// The span views the static array, so it stays valid for the whole run and has kVoiceCount rows in
// list order.
std::span<const Voice> Voices() { return kVoices; }

// Rows 1 to 22 are NaturalReaders voices, 23 to 63 ISpeech and 64 to 106 Google, and each row's
// service field says which service takes its code.
const Voice* VoiceFor(int speechVoice) {
  // Rejects 0 (no narrator) and also kOfflineVoice, which is 107 and so past the table. The
  // offline voice therefore gives null as well, and this result alone cannot tell it apart from no
  // narrator.
  if (speechVoice < 1 || speechVoice > kVoiceCount) return nullptr;
  // Minus one because SpeechVoice 0 takes no row. For example, 23 gives index 22, "US English
  // Female (default)", the first ISpeech row, and 106 gives index 105, the last row.
  return &kVoices[static_cast<std::size_t>(speechVoice - 1)];
}

std::wstring SpeechRateValue(int rate) {
  // The seven values run symmetrically from -10 to 10, with "0" in the middle at index 3.
  static constexpr std::array<std::wstring_view, 7> kRates = {L"-10", L"-7", L"-4", L"0", L"4", L"7", L"10"};
  // The size is cast to int so the comparison stays signed. Any index outside 0 to 6, negatives
  // included, gives "0", the same text as index 3; for example, 9 gives "0".
  if (rate < 0 || rate >= static_cast<int>(kRates.size())) return L"0";
  // For example, 5 gives "7"; the view is copied into a new string for the caller.
  return std::wstring(kRates[static_cast<std::size_t>(rate)]);
}

// The returned vector's index equals SpeechVoice: 0 is the no-narrator entry, 1 to 106 are the
// voices in table order, and 107 (kOfflineVoice) is the offline entry when it is present.
std::vector<std::wstring> NarratorEntries(std::wstring_view noNarratorText, bool offlineVoiceInstalled) {
  std::vector<std::wstring> entries;
  // Reserves room for every voice plus the no-narrator entry and the offline entry, so the pushes
  // below never reallocate.
  entries.reserve(kVoices.size() + 2);
  // Must come first, because every voice's list index depends on this entry taking slot 0.
  entries.emplace_back(noNarratorText);
  // The name view is copied into a string before the suffix is appended, which leaves the table
  // untouched. For example, one entry reads "French / Bruno (Male) [web based service]".
  for (const Voice& voice : kVoices) entries.push_back(std::wstring(voice.name).append(kWebServiceSuffix));
  // Left out when the synthesiser is missing. The list then has 107 entries, and a stored
  // kOfflineVoice has no entry of its own.
  if (offlineVoiceInstalled) entries.emplace_back(kOfflineVoiceName);
  return entries;
}

// With the offline voice missing, entryCount is 107, so a stored 107 selects entry 0 (no
// narrator). With it installed, entryCount is 108 and 107 selects the offline entry. This only
// picks a list entry and changes no setting; negative values and values past the list also fall
// back to 0.
int NarratorSelection(int speechVoice, std::size_t entryCount) {
  // The sign test comes first because casting a negative value to std::size_t would wrap around.
  return speechVoice >= 0 && static_cast<std::size_t>(speechVoice) < entryCount ? speechVoice : 0;
}

}  // namespace speech
