// Time of one offline translation of a 10-word English message: through the
// engine's kept-alive pipeline, and with a fresh `apertium eng-spa` process per
// message, measured in the same run and printed side by side (median, p90).
//
//   bench_offline [--messages N]     (Google Benchmark's own flags are ignored)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/child_process.h"
#include "offline/apertium.h"

namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

// Ten words each; a few of them, so no stage sees the same text twice running.
const std::vector<std::wstring> kMessages = {
    L"Good morning my friend, how are you feeling today again?",
    L"The red car is parked near the old house today.",
    L"I will call you tomorrow when the meeting is over.",
    L"Please send me the pictures from our trip last summer.",
};
const std::vector<std::string> kMessagesUtf8 = {
    "Good morning my friend, how are you feeling today again?",
    "The red car is parked near the old house today.",
    "I will call you tomorrow when the meeting is over.",
    "Please send me the pictures from our trip last summer.",
};

struct Figures {
  double median = 0, p90 = 0;
  int failures = 0;
};

Figures Summarise(std::vector<double> times, int failures) {
  Figures figures;
  figures.failures = failures;
  if (times.empty()) return figures;
  std::sort(times.begin(), times.end());
  figures.median = times[times.size() / 2];
  figures.p90 = times[std::min(times.size() - 1, times.size() * 9 / 10)];
  return figures;
}

Figures KeptAlive(int count) {
  offline::ApertiumEngine engine;
  const offline::ApertiumPair* pair = engine.Find(L"en", L"es");
  if (!pair) return {0, 0, count};
  engine.Translate(*pair, L"Warming up.");  // starting the stages is not part of a message
  std::vector<double> times;
  int failures = 0;
  for (int i = 0; i < count; ++i) {
    const auto start = Clock::now();
    const auto result = engine.Translate(*pair, kMessages[i % kMessages.size()]);
    const auto end = Clock::now();
    if (!result) ++failures;
    times.push_back(Milliseconds(end - start).count());
  }
  return Summarise(times, failures);
}

Figures FreshProcess(int count) {
  using namespace std::chrono_literals;
  std::vector<double> times;
  int failures = 0;
  for (int i = 0; i < count; ++i) {
    const auto start = Clock::now();
    base::ChildProcess apertium;
    bool ok = apertium.Start({"apertium", "eng-spa"}, {.input = true, .output = true});
    ok = ok && apertium.Write(kMessagesUtf8[i % kMessagesUtf8.size()], 10s);
    apertium.CloseInput();
    ok = ok && apertium.ReadOutput(64 * 1024, 10s).has_value();
    ok = ok && apertium.WaitFor(10s) == 0;
    const auto end = Clock::now();
    if (!ok) ++failures;
    times.push_back(Milliseconds(end - start).count());
  }
  return Summarise(times, failures);
}

}  // namespace

int main(int argc, char** argv) {
  int messages = 100;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--messages") messages = std::max(1, std::atoi(argv[++i]));

  offline::ApertiumEngine probe;
  if (!probe.Find(L"en", L"es")) {
    std::puts("bench_offline: apertium-eng-spa is not installed; nothing to measure.");
    return 0;
  }
  const Figures kept = KeptAlive(messages);
  const Figures fresh = FreshProcess(std::max(1, messages / 4));
  std::printf("%-34s %10s %10s %9s\n", "one 10-word message, eng-spa", "median ms", "p90 ms", "failures");
  std::printf("%-34s %10.2f %10.2f %9d\n", "kept-alive pipeline", kept.median, kept.p90, kept.failures);
  std::printf("%-34s %10.2f %10.2f %9d\n", "fresh apertium process", fresh.median, fresh.p90, fresh.failures);
  if (kept.median > 0) std::printf("speed-up (median): %.1fx\n", fresh.median / kept.median);
  return kept.failures + fresh.failures == 0 ? 0 : 1;
}
