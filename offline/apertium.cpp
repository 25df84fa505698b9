#include "offline/apertium.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <system_error>
#include <tuple>

#include "offline/mode_file.h"
#include "offline/pipeline.h"
#include "offline/stream_format.h"

namespace offline {
namespace {

// Room for a translation longer than its source, plus the stages' own
// overhead on short messages; past it a stage is flooding.
constexpr std::size_t kOutputFactor = 4;
constexpr std::size_t kOutputSlack = 64 * 1024;

// Some stages fill their output buffer at '\0' without writing it out;
// stdbuf makes every stage write unbuffered so each answer arrives whole.
std::vector<std::string> UnbufferedWrapper() {
  const char* path = std::getenv("PATH");
  std::string_view folders = path && *path ? path : "/usr/bin:/bin";
  while (!folders.empty()) {
    const std::size_t colon = folders.find(':');
    const std::string_view folder = folders.substr(0, colon);
    if (!folder.empty()) {
      const std::string candidate = std::string(folder) + "/stdbuf";
      if (::access(candidate.c_str(), X_OK) == 0) return {candidate, "-o0"};
    }
    if (colon == std::string_view::npos) break;
    folders.remove_prefix(colon + 1);
  }
  return {};
}

bool HasText(std::wstring_view text) {
  return std::any_of(text.begin(), text.end(), [](wchar_t c) { return c > L' ' && c != 0x7F; });
}

// The same mode twice in one folder cannot happen; the same two languages can
// (a variant, or an older two-letter name beside the three-letter one): the
// plain mode wins, then the three-letter name, then the first by name.
auto Preference(const std::string& name, bool variant) {
  return std::make_tuple(variant, name.find('-') < 3, name);
}

}  // namespace

struct ApertiumEngine::Pipelines {
  // One per installed pair's mode, made with the engine and never changed
  // after, so it is read without a lock; each pipeline guards itself.
  std::map<std::string, std::unique_ptr<Pipeline>> byMode;
};

namespace {
// Numbers every message, whichever pipeline it goes through.
std::atomic<std::uint64_t> messageNumber{0};
}  // namespace

std::filesystem::path DefaultModesFolder() {
  const char* folder = std::getenv("TESSAVO_APERTIUM_MODES");
  return folder && *folder ? std::filesystem::path(folder)
                           : std::filesystem::path("/usr/share/apertium/modes");
}

std::vector<ApertiumPair> FindInstalledPairs(const std::filesystem::path& folder) {
  struct Found {
    ApertiumPair pair;
    bool variant;
  };
  std::vector<Found> found;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::filesystem::path& file = it->path();
    std::error_code notAFile;
    if (file.extension() != ".mode" || !it->is_regular_file(notAFile)) continue;
    const std::string name = file.stem().string();
    const std::optional<ModeLanguages> languages = ParseModeName(name);
    // A mode we could not run safely is not offered at all.
    if (!languages || !ReadModeFile(file)) continue;
    Found candidate{{languages->from, languages->to, name, file}, languages->variant};
    auto same = std::find_if(found.begin(), found.end(), [&](const Found& f) {
      return f.pair.from == candidate.pair.from && f.pair.to == candidate.pair.to;
    });
    if (same == found.end())
      found.push_back(std::move(candidate));
    else if (Preference(name, candidate.variant) < Preference(same->pair.mode, same->variant))
      *same = std::move(candidate);
  }
  std::vector<ApertiumPair> pairs;
  for (Found& f : found) pairs.push_back(std::move(f.pair));
  std::sort(pairs.begin(), pairs.end(), [](const ApertiumPair& a, const ApertiumPair& b) {
    return std::make_tuple(LanguageName(a.from), LanguageName(a.to), a.from, a.to) <
           std::make_tuple(LanguageName(b.from), LanguageName(b.to), b.from, b.to);
  });
  return pairs;
}

ApertiumEngine::ApertiumEngine(std::filesystem::path modesFolder, EngineLimits limits)
    : pairs_(FindInstalledPairs(modesFolder)), limits_(limits), pipelines_(std::make_unique<Pipelines>()) {
  const std::vector<std::string> wrapper = UnbufferedWrapper();
  for (const ApertiumPair& pair : pairs_)
    pipelines_->byMode.emplace(pair.mode,
                               std::make_unique<Pipeline>(pair.modeFile, wrapper, limits_.endGrace));
}

ApertiumEngine::~ApertiumEngine() {
  StopAll();
  // Each pipeline waits for a message still in progress (already told to end).
  pipelines_.reset();
}

const ApertiumPair* ApertiumEngine::Find(std::wstring_view from, std::wstring_view to) const {
  for (const ApertiumPair& pair : pairs_)
    if (pair.from == from && pair.to == to) return &pair;
  return nullptr;
}

std::optional<OfflineResult> ApertiumEngine::Translate(const ApertiumPair& pair, std::wstring_view text,
                                                       std::stop_token stop) {
  return Translate(pair, text, Clock::time_point::max(), std::move(stop));
}

std::optional<OfflineResult> ApertiumEngine::Translate(const ApertiumPair& pair, std::wstring_view text,
                                                       Clock::time_point deadline, std::stop_token stop) {
  const auto found = pipelines_->byMode.find(pair.mode);
  if (found == pipelines_->byMode.end() || TooLong(text)) return std::nullopt;
  if (!HasText(text)) {
    OfflineResult blank;
    for (wchar_t c : text)
      if (c != 0) blank.text += c;
    return blank;
  }
  Pipeline& pipeline = *found->second;
  const std::string tag = std::to_string(++messageNumber);
  const std::string payload = EncodeForStream(text, tag, limits_.longestWord);
  const std::optional<std::string> answer =
      pipeline.Run(payload, payload.size() * kOutputFactor + kOutputSlack, limits_.timeBound, stop, deadline);
  if (!answer) return std::nullopt;
  std::optional<OfflineResult> result = DecodeFromStream(*answer, text, tag);
  // An answer that is not a translation means a stage is not what it should
  // be; start afresh next time rather than trust it again.
  if (!result) pipeline.Discard();
  return result;
}

void ApertiumEngine::StopAll() {
  if (!pipelines_) return;
  // Every group is told first, so they all end at the same time.
  for (auto& [mode, pipeline] : pipelines_->byMode) pipeline->Abort();
  const auto deadline = Pipeline::Clock::now() + limits_.endGrace;
  for (auto& [mode, pipeline] : pipelines_->byMode) pipeline->EndIfIdle(deadline);
}

namespace {

// Known words of a translation, compared as shares of its words.
bool KnowsMore(const OfflineResult& a, const OfflineResult& b) {
  return (a.words - a.unknown) * b.words > (b.words - b.unknown) * a.words;
}

}  // namespace

std::optional<IncomingTranslation> TranslateReceived(ApertiumEngine& engine, std::wstring_view text,
                                                     std::wstring_view target, std::wstring_view knownSource,
                                                     std::stop_token stop) {
  if (engine.TooLong(text)) return std::nullopt;
  if (const ApertiumPair* pair = engine.Find(knownSource, target)) {
    std::optional<OfflineResult> result = engine.Translate(*pair, text, stop);
    if (!result) return std::nullopt;
    return IncomingTranslation{pair, std::move(*result)};
  }

  // Every pair tried counts against one bound: a message that hangs each
  // pipeline in turn must not hold the job processor once per pair.
  const auto deadline = ApertiumEngine::Clock::now() + engine.Limits().timeBound;
  auto tryPair = [&](const ApertiumPair& pair) -> std::optional<OfflineResult> {
    return engine.Translate(pair, text, deadline, stop);
  };
  // Nothing is guessed from the pairs that answered before the bound passed:
  // the one that did not might have known the message better.
  auto givenUp = [&] { return stop.stop_requested() || ApertiumEngine::Clock::now() >= deadline; };

  // Guess: the pair into `target` that knows most of the words.
  std::optional<IncomingTranslation> best;
  for (const ApertiumPair& pair : engine.Pairs()) {
    if (pair.to != target) continue;
    std::optional<OfflineResult> result = tryPair(pair);
    if (givenUp()) return std::nullopt;
    if (!result || result->words == 0) continue;
    if (!best || result->unknown < best->result.unknown ||
        (result->unknown == best->result.unknown && KnowsMore(*result, best->result)))
      best = IncomingTranslation{&pair, std::move(*result)};
  }
  if (!best) return std::nullopt;
  const OfflineResult& chosen = best->result;
  if ((chosen.words - chosen.unknown) * 2 < chosen.words) return std::nullopt;

  // A message already in `target`: a pair out of it knows more of its words.
  for (const ApertiumPair& pair : engine.Pairs()) {
    if (pair.from != target) continue;
    const std::optional<OfflineResult> back = tryPair(pair);
    if (givenUp()) return std::nullopt;
    if (back && back->words > 0 && KnowsMore(*back, chosen)) return std::nullopt;
  }
  return best;
}

}  // namespace offline
