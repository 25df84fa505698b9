#pragma once
// The offline voice: messages spoken by the installed espeak-ng, on this
// machine, with nothing sent anywhere.
//
// The synthesiser writes a WAV file into the private speech folder and the
// same player as the web voices plays it, so the user's player configuration
// decides where the sound goes, messages are spoken one after another, and
// "Stop Active Speech" and quitting end it the same way. The text goes to the
// synthesiser on its standard input, never as an argument, so a message that
// starts with "-" is spoken, not taken as an option.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "speech/audio_player.h"

namespace speech {

inline constexpr std::string_view kSynthesiser = "espeak-ng";

// True when `program` (a name looked up on PATH, or a path) is an executable
// file: whether the offline voice is offered.
bool OfflineVoiceInstalled(std::string_view program = kSynthesiser);

// One voice of the synthesiser's own voice list.
struct SynthVoice {
  std::string language;  // lower case, as listed ("en-gb", "pt-br", "cmn")
  std::string file;      // what -v takes ("gmw/en", "roa/pt-BR")
  int priority = 5;      // lower is preferred
  // Further languages the voice serves, each with its priority ("zh" 5).
  std::vector<std::pair<std::string, int>> alsoFor;
};

// The rows of "espeak-ng --voices": a header line, then one voice a line
// (priority, language, age/gender, name, file, further languages such as
// "(zh-cmn 5)(zh 5)"). Lines that do not read as a voice are skipped, and so
// are voices that need the separate mbrola synthesiser (their file is under
// "mb/", or it is among `mbrolaFiles`), which would not make a sound without it.
std::vector<SynthVoice> ParseVoiceList(std::string_view listing,
                                       std::span<const std::string> mbrolaFiles = {});
// The files of the rows of "espeak-ng --voices=mb".
std::vector<std::string> VoiceFiles(std::string_view listing);

// The voice file for a language code of this program ("de", "pt-BR",
// "zh-hans", a partner's profile language "de-AT"): the best voice listed for
// it, else for its main language, else English's; nothing when not even
// English is listed (the synthesiser's default voice is used then).
std::optional<std::string> ChooseVoice(std::span<const SynthVoice> voices, std::wstring_view language);

// The language a contact's messages are spoken in: its per-contact code when
// it has one (not "00", which only switches translation off), else its
// profile language, else English.
std::wstring SpokenLanguage(std::wstring_view contactCode, std::wstring_view profileLanguage);

// Words per minute for a SpeechRate index (0 to 6, slowest to fastest); the
// synthesiser's normal 175 for the middle one and for any other index.
int WordsPerMinute(int rate);

// The synthesiser's argument vector: text on standard input, the WAV to `file`.
// No voice argument when `voice` is empty.
std::vector<std::string> SynthesiserCommand(const std::string& program, std::string_view voice, int rate,
                                            const std::string& file);

// A message is cut at this many characters (at a word's end where there is
// one) before it is spoken: a few minutes of speech, and a bound on the file.
inline constexpr std::size_t kLongestSpokenText = 5000;

struct OfflineVoiceOptions {
  std::string program = std::string(kSynthesiser);
  // A synthesiser run (or a voice listing) that takes longer is ended.
  std::chrono::milliseconds longestRun = std::chrono::seconds(60);
};

// Used by speech jobs, one at a time (the job processor runs them in turn).
class OfflineVoice {
 public:
  explicit OfflineVoice(OfflineVoiceOptions options = {}) : options_(std::move(options)) {}

  // Queues `body` (chat markup and control characters removed, cut to
  // kLongestSpokenText) on `player`, to be made into speech in `language`'s
  // voice at `rate` when its turn comes; `generation` is the player's when
  // the message arrived. The synthesiser's voice list is read at the first
  // call. False when nothing was queued: the synthesiser is not installed,
  // nothing is left to say, the player refused it, or `stop` ended the voice
  // listing.
  bool Speak(std::wstring body, std::wstring_view language, int rate, AudioPlayer& player,
             std::stop_token stop, std::optional<std::uint64_t> generation = std::nullopt);

 private:
  const OfflineVoiceOptions options_;
  std::optional<std::vector<SynthVoice>> voices_;  // read once, by speech jobs
};

}  // namespace speech
