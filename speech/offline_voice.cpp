#include "speech/offline_voice.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cwctype>

#include "base/child_process.h"
#include "speech/speech_requests.h"
#include "text/text_cleanup.h"
#include "text/text_codec.h"

namespace speech {
namespace {

using Clock = std::chrono::steady_clock;

// A voice listing is a few kilobytes; anything near this is not one.
constexpr std::size_t kLongestListing = 1 << 20;

bool IsExecutableFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t start = line.find_first_not_of(" \t\r", at);
    if (start == std::string_view::npos) break;
    const std::size_t end = std::min(line.find_first_of(" \t\r", start), line.size());
    words.push_back(line.substr(start, end - start));
    at = end;
  }
  return words;
}

std::optional<int> Number(std::string_view text) {
  if (text.empty() || text.size() > 4) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// "(zh-cmn 5)(zh 5)": the languages in parentheses with their priorities.
std::vector<std::pair<std::string, int>> FurtherLanguages(std::string_view text) {
  std::vector<std::pair<std::string, int>> languages;
  for (std::size_t open = text.find('('); open != std::string_view::npos; open = text.find('(', open + 1)) {
    const std::size_t close = text.find(')', open);
    if (close == std::string_view::npos) break;
    const std::vector<std::string_view> parts = Words(text.substr(open + 1, close - open - 1));
    if (parts.size() == 2)
      if (const std::optional<int> priority = Number(parts[1]))
        languages.emplace_back(Lower(parts[0]), *priority);
  }
  return languages;
}

template <class Line>
void ForEachLine(std::string_view text, Line&& line) {
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    line(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
  }
}

// The voice's row: priority, language, age/gender, name, file, then the
// further languages. Nothing for the header and for what is not a row.
struct Row {
  int priority;
  std::string_view language;
  std::string_view file;
  std::string_view rest;
};
std::optional<Row> ReadRow(std::string_view line) {
  const std::vector<std::string_view> words = Words(line);
  if (words.size() < 5) return std::nullopt;
  const std::optional<int> priority = Number(words[0]);
  if (!priority) return std::nullopt;
  const std::string_view file = words[4];
  const std::size_t restAt = static_cast<std::size_t>(file.data() + file.size() - line.data());
  return Row{*priority, words[1], file, line.substr(restAt)};
}

// Codes this program uses that the synthesiser knows under another name:
// the translation services' Chinese variants, and the older ISO codes.
struct Alias {
  std::string_view code;
  std::string_view language;
};
constexpr std::array<Alias, 14> kAliases = {{
    {"zh-cn", "cmn"},  // Google's Simplified Chinese
    {"zh-hans", "cmn"},
    {"zh-chs", "cmn"},  // Bing's
    {"zh-sg", "cmn"},
    {"zh-tw", "cmn"},  // Traditional script, still Mandarin speech
    {"zh-hant", "cmn"},
    {"zh-cht", "cmn"},
    {"zh-hk", "yue"},  // Hong Kong and Macau speak Cantonese
    {"zh-mo", "yue"},
    {"iw", "he"},  // Google's Hebrew
    {"in", "id"},
    {"ji", "yi"},
    {"jw", "jv"},
    {"no", "nb"},
}};

// The listed voice that serves `language` best: the lowest priority, the
// first listed among equals.
const SynthVoice* BestFor(std::span<const SynthVoice> voices, std::string_view language) {
  const SynthVoice* best = nullptr;
  int bestPriority = 0;
  auto consider = [&](const SynthVoice& voice, int priority) {
    if (best == nullptr || priority < bestPriority) {
      best = &voice;
      bestPriority = priority;
    }
  };
  for (const SynthVoice& voice : voices) {
    if (voice.language == language) consider(voice, voice.priority);
    for (const auto& [further, priority] : voice.alsoFor)
      if (further == language) consider(voice, priority);
  }
  return best;
}

const SynthVoice* FindVoice(std::span<const SynthVoice> voices, std::string code) {
  for (int pass = 0; pass < 2 && !code.empty(); ++pass) {
    if (const SynthVoice* voice = BestFor(voices, code)) return voice;
    for (const Alias& alias : kAliases)
      if (alias.code == code)
        if (const SynthVoice* voice = BestFor(voices, alias.language)) return voice;
    // "de-at" has no voice of its own: German's.
    code.resize(std::min(code.find('-'), code.size()));
  }
  return nullptr;
}

// At most `limit` characters, ending where a word does when the text is longer.
void CutToLength(std::wstring& text, std::size_t limit) {
  if (text.size() <= limit) return;
  std::size_t end = limit;
  while (end > 0 && !std::iswspace(static_cast<wint_t>(text[end]))) --end;
  text.resize(end > 0 ? end : limit);
}

// The standard output of `program argument`, or nothing.
std::optional<std::string> Listing(const std::string& program, const std::string& argument,
                                   std::chrono::milliseconds limit, const std::stop_token& stop) {
  base::ChildProcess lister;
  if (!lister.Start({program, argument}, {.output = true})) return std::nullopt;
  const auto deadline = Clock::now() + limit;
  std::optional<std::string> text = lister.ReadOutput(kLongestListing, limit, stop);
  if (!text) return std::nullopt;  // the destructor ends it
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  if (lister.WaitFor(std::max(left, std::chrono::milliseconds(0)), stop) != 0) return std::nullopt;
  return text;
}

// Runs on the player's thread: the synthesiser writes the WAV file, ended
// when `stop` is requested (Stop Active Speech, quitting) or it runs too long.
std::optional<AudioFile> Synthesise(const SpeechFolder& folder, const std::string& program,
                                    const std::string& voice, int rate, const std::string& text,
                                    std::chrono::milliseconds limit, const std::stop_token& stop) {
  std::optional<AudioFile> file = folder.NewFile(kWaveExtension);
  if (!file) return std::nullopt;
  base::ChildProcess synthesiser;
  if (!synthesiser.Start(SynthesiserCommand(program, voice, rate, file->Path().native()), {.input = true}))
    return std::nullopt;
  const auto deadline = Clock::now() + limit;
  if (!synthesiser.Write(text, limit, stop)) return std::nullopt;  // the destructor ends it
  synthesiser.CloseInput();
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  if (synthesiser.WaitFor(std::max(left, std::chrono::milliseconds(0)), stop) != 0) return std::nullopt;
  // A synthesiser that wrote nothing leaves nothing to play.
  std::error_code error;
  if (std::filesystem::file_size(file->Path(), error) == 0 || error) return std::nullopt;
  return file;
}

}  // namespace

bool OfflineVoiceInstalled(std::string_view program) {
  if (program.empty()) return false;
  if (program.find('/') != std::string_view::npos) return IsExecutableFile(std::string(program));
  const char* path = std::getenv("PATH");
  // No PATH at all: the same default the program starter searches.
  std::string_view folders = path != nullptr ? path : "/bin:/usr/bin";
  for (;;) {
    const std::size_t colon = folders.find(':');
    std::string folder(folders.substr(0, colon));
    if (folder.empty()) folder = ".";  // an empty entry is the current folder
    if (IsExecutableFile(folder + "/" + std::string(program))) return true;
    if (colon == std::string_view::npos) return false;
    folders.remove_prefix(colon + 1);
  }
}

std::vector<SynthVoice> ParseVoiceList(std::string_view listing, std::span<const std::string> mbrolaFiles) {
  std::vector<SynthVoice> voices;
  ForEachLine(listing, [&](std::string_view line) {
    const std::optional<Row> row = ReadRow(line);
    if (!row || row->file.starts_with("mb/")) return;
    if (std::find(mbrolaFiles.begin(), mbrolaFiles.end(), row->file) != mbrolaFiles.end()) return;
    // The file goes into an argument: a listed file never starts with "-".
    if (row->file.starts_with("-")) return;
    voices.push_back(
        {Lower(row->language), std::string(row->file), row->priority, FurtherLanguages(row->rest)});
  });
  return voices;
}

std::vector<std::string> VoiceFiles(std::string_view listing) {
  std::vector<std::string> files;
  ForEachLine(listing, [&](std::string_view line) {
    if (const std::optional<Row> row = ReadRow(line)) files.emplace_back(row->file);
  });
  return files;
}

std::optional<std::string> ChooseVoice(std::span<const SynthVoice> voices, std::wstring_view language) {
  std::string code;
  for (wchar_t c : language) {
    // Language codes are ASCII; anything else cannot name a voice.
    if (c > 0x7f) return ChooseVoice(voices, L"en");
    code.push_back(c == L'_' ? '-' : static_cast<char>(std::tolower(static_cast<int>(c))));
  }
  if (const SynthVoice* voice = FindVoice(voices, code)) return voice->file;
  if (const SynthVoice* english = FindVoice(voices, "en")) return english->file;
  return std::nullopt;
}

std::wstring SpokenLanguage(std::wstring_view contactCode, std::wstring_view profileLanguage) {
  if (!contactCode.empty() && contactCode != L"00") return std::wstring(contactCode);
  if (!profileLanguage.empty()) return std::wstring(profileLanguage);
  return L"en";
}

int WordsPerMinute(int rate) {
  static constexpr std::array<int, 7> kWordsPerMinute = {80, 110, 140, 175, 220, 270, 320};
  if (rate < 0 || rate >= static_cast<int>(kWordsPerMinute.size())) return kWordsPerMinute[3];
  return kWordsPerMinute[static_cast<std::size_t>(rate)];
}

std::vector<std::string> SynthesiserCommand(const std::string& program, std::string_view voice, int rate,
                                            const std::string& file) {
  // -b 1: the text is UTF-8, whatever the locale says.
  std::vector<std::string> argv = {program, "--stdin", "-b", "1", "-s", std::to_string(WordsPerMinute(rate))};
  if (!voice.empty()) {
    argv.emplace_back("-v");
    argv.emplace_back(voice);
  }
  argv.emplace_back("-w");
  argv.push_back(file);
  return argv;
}

bool OfflineVoice::Speak(std::wstring body, std::wstring_view language, int rate, AudioPlayer& player,
                         std::stop_token stop, std::optional<std::uint64_t> generation) {
  if (!OfflineVoiceInstalled(options_.program)) return false;
  text::CleanMessageText(body);
  RemoveControlCharacters(body);
  CutToLength(body, kLongestSpokenText);
  if (std::all_of(body.begin(), body.end(), [](wchar_t c) { return std::iswspace(static_cast<wint_t>(c)); }))
    return false;

  if (!voices_) {
    const std::optional<std::string> listing =
        Listing(options_.program, "--voices", options_.longestRun, stop);
    if (stop.stop_requested()) return false;
    const std::optional<std::string> mbrola =
        Listing(options_.program, "--voices=mb", options_.longestRun, stop);
    if (stop.stop_requested()) return false;
    const std::vector<std::string> mbrolaFiles = mbrola ? VoiceFiles(*mbrola) : std::vector<std::string>();
    // A synthesiser that lists nothing still speaks, with its default voice.
    voices_ = listing ? ParseVoiceList(*listing, mbrolaFiles) : std::vector<SynthVoice>();
  }

  std::string voice = ChooseVoice(*voices_, language).value_or("");
  return player.PlayMadeAudio(
      [program = options_.program, voice = std::move(voice), rate, text = text::ToUtf8(body),
       limit = options_.longestRun](const SpeechFolder& folder, std::stop_token playback) {
        return Synthesise(folder, program, voice, rate, text, limit, playback);
      },
      generation);
}

}  // namespace speech
