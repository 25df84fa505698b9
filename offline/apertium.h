#pragma once
// Offline translation with the Apertium language pairs installed on this
// machine. Nothing leaves the machine: each pair's stages (read from its mode
// file) run as a pipeline of child processes that is kept alive between
// messages, so a message costs milliseconds instead of a process start-up.
//
//   offline::ApertiumEngine engine;                       // reads the mode files
//   if (const offline::ApertiumPair* pair = engine.Find(L"en", L"es"))
//     if (auto result = engine.Translate(*pair, L"Good morning", stop)) Use(result->text);

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace offline {

// One installed direction of translation.
struct ApertiumPair {
  std::wstring from;  // the program's language codes ("en", "es", "pt", ...)
  std::wstring to;
  std::string mode;                // the mode's name, such as "eng-spa"
  std::filesystem::path modeFile;  // the file its stages are read from
};

// Where the mode files are looked for: $TESSAVO_APERTIUM_MODES when set (tests
// point it at a folder of their own), else the system's Apertium folder.
std::filesystem::path DefaultModesFolder();

// The pairs whose mode files `folder` holds and whose two languages the code
// table knows, each (from, to) once — a plain mode is preferred over a variant
// such as "spa-eng_US" — ordered by the languages' names. Empty when the folder
// is missing or holds none.
std::vector<ApertiumPair> FindInstalledPairs(const std::filesystem::path& folder);

// The program's code for an Apertium language code, three-letter ("eng") or
// the older two-letter one ("en"); empty when the table does not know it.
std::wstring ProgramCode(std::string_view apertiumCode);
// The English name of a program code ("English"); the code itself when unknown.
std::wstring LanguageName(std::wstring_view programCode);

struct OfflineResult {
  std::wstring text;        // Apertium's marks removed; the user's own characters kept
  std::size_t words = 0;    // words of the output
  std::size_t unknown = 0;  // of which Apertium did not know the source word
};

// What the engine takes on. `timeBound` is how long one message may take: in
// its pair's pipeline, or, when its language is guessed, in all the pipelines
// tried together. `endGrace` is how long the stages of a pipeline get to end
// on SIGTERM before they are killed. A message longer than `longestMessage`
// characters is not translated at all (the pairs are made for chat messages,
// and a guess may run it through several of them), and a run of more than
// `longestWord` characters between spaces passes through untranslated.
struct EngineLimits {
  std::chrono::milliseconds timeBound{10000};
  std::chrono::milliseconds endGrace{200};
  std::size_t longestMessage = 5000;
  std::size_t longestWord = 100;
};

// Runs the pairs. Safe to use from several threads; a pipeline serves one
// message at a time.
class ApertiumEngine {
 public:
  explicit ApertiumEngine(std::filesystem::path modesFolder = DefaultModesFolder(), EngineLimits limits = {});
  // Ends every pipeline (its whole process group).
  ~ApertiumEngine();
  ApertiumEngine(const ApertiumEngine&) = delete;
  ApertiumEngine& operator=(const ApertiumEngine&) = delete;

  // True when at least one pair is installed.
  bool Installed() const { return !pairs_.empty(); }
  const std::vector<ApertiumPair>& Pairs() const { return pairs_; }
  // Null when no installed pair translates `from` into `to`.
  const ApertiumPair* Find(std::wstring_view from, std::wstring_view to) const;

  const EngineLimits& Limits() const { return limits_; }
  // True when `text` is longer than a message the engine translates.
  bool TooLong(std::wstring_view text) const { return text.size() > limits_.longestMessage; }

  // The whole text translated, or nothing: the text TooLong, a stage missing,
  // crashed, hung past its time bound (10 s), printed more than its output
  // bound or something that is not a translation, or `stop` was requested. A
  // pipeline that failed is ended and started again for the next message.
  // Never half a message.
  std::optional<OfflineResult> Translate(const ApertiumPair& pair, std::wstring_view text,
                                         std::stop_token stop = {});
  // The same, but with no more time than until `deadline` (when that is
  // earlier than the time bound); nothing at once, and the pipeline left as it
  // is, when the deadline has already passed.
  using Clock = std::chrono::steady_clock;
  std::optional<OfflineResult> Translate(const ApertiumPair& pair, std::wstring_view text,
                                         Clock::time_point deadline, std::stop_token stop = {});

  // Ends every running pipeline now (quitting); a later Translate starts again.
  void StopAll();

 private:
  struct Pipelines;

  std::vector<ApertiumPair> pairs_;
  EngineLimits limits_;
  std::unique_ptr<Pipelines> pipelines_;
};

// A received message in `target`, translated offline. The source is
// `knownSource` (the contact's per-contact or profile language) when a pair
// from it into `target` is installed; otherwise every pair into `target` is
// tried and the one whose output has the fewest unknown words wins. Nothing
// when no candidate knows at least half of the message's words, when the
// message already reads as `target` (a pair out of `target` knows more of its
// words than any candidate), or when the engine's time bound passes before the
// guess is done: the pairs share that one bound, so a message that hangs one
// pipeline holds the caller no longer than a message with a known language.
// A message the engine finds TooLong is not tried.
struct IncomingTranslation {
  const ApertiumPair* pair = nullptr;
  OfflineResult result;
};
std::optional<IncomingTranslation> TranslateReceived(ApertiumEngine& engine, std::wstring_view text,
                                                     std::wstring_view target, std::wstring_view knownSource,
                                                     std::stop_token stop = {});

}  // namespace offline
