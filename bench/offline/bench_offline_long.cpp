// Time of an offline translation job for messages that used to hold the
// analyser for seconds or minutes: 1 MiB of one word and 1 MiB of digits, as a
// received message (whose language is guessed over every pair) and as the
// user's own (English to Spanish). Beside them, in the same run: a 10-word
// message, messages at the length bound (sentences, and runs at the bound on
// runs, the slowest such a message can be), a 10-word message received right
// after 40,000 digits, and the runs that used to take the analyser 19 s and
// 30 s (40,000 digits, a 120,000-letter word) through the engine with the
// length bound lifted, so only the pass-through of long runs acts (the stages
// write unbuffered, so a long pass-through costs a write per character and
// stage: one more reason for the length bound). Median and slowest, ms.
//
//   bench_offline_long [--runs N]     (other flags are ignored; --runs 1 is the short form)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "net/service_hosts.h"
#include "offline/apertium.h"
#include "settings/settings.h"
#include "translate/job_flow.h"
#include "translate/services.h"

namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

constexpr std::size_t kMiB = 1 << 20;

// Counts what the jobs write, so a run that translated nothing shows.
class Sink : public translate::ChatWriter, public translate::JobReporter, public translate::StatusReporter {
 public:
  void AddOwnText(std::wstring_view) override {}
  void EditMessage(std::int32_t, std::wstring_view) override { ++written; }
  void SendChatMessage(std::wstring_view, std::wstring_view) override { ++written; }
  void LogLine(const std::wstring&) override { ++written; }
  void StatusLine(const std::wstring&) override { ++statuses; }
  int written = 0;
  int statuses = 0;
};

const translate::ContactLookup kNobody = [](std::wstring_view) -> std::optional<translate::ContactDetails> {
  return std::nullopt;
};

settings::Settings OfflineSettings() {
  settings::Settings s;
  s.Translator = static_cast<int>(translate::Translator::kApertium);
  s.ApertiumFromLang = L"en";
  s.ApertiumToLang = L"es";
  s.SkypeIntegration = 1;
  s.TranslateIncomingLanguage = L"en";
  return s;
}

struct Figures {
  double median = 0, slowest = 0;
  int written = 0, statuses = 0;  // over all runs
};

Figures Measure(int runs, const std::function<void(Sink&)>& job) {
  std::vector<double> times;
  Figures figures;
  for (int i = 0; i < runs; ++i) {
    Sink sink;
    const auto start = Clock::now();
    job(sink);
    times.push_back(Milliseconds(Clock::now() - start).count());
    figures.written += sink.written;
    figures.statuses += sink.statuses;
  }
  std::sort(times.begin(), times.end());
  figures.median = times[times.size() / 2];
  figures.slowest = times.back();
  return figures;
}

void Incoming(offline::ApertiumEngine& engine, const std::wstring& body, Sink& sink) {
  const settings::Settings s = OfflineSettings();
  translate::IncomingJobContext context{s, L"en", kNobody, sink, sink};
  context.offline = &engine;
  context.status = &sink;
  translate::TranslateIncomingJob({1, body, L"alice", L"#alice/$me;1"}, context);
}

void Outgoing(offline::ApertiumEngine& engine, const std::wstring& body, Sink& sink) {
  const settings::Settings s = OfflineSettings();
  net::ServiceClients clients;
  translate::OutgoingJobContext context{s, L"es", kNobody, clients, sink};
  context.offline = &engine;
  context.status = &sink;
  translate::TranslateOutgoingJob({1, body, L"alice", L"#me/$alice;1"}, context);
}

void Print(const char* what, const Figures& f) {
  std::printf("%-52s %10.2f %10.2f %8d %8d\n", what, f.median, f.slowest, f.written, f.statuses);
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--runs") runs = std::max(1, std::atoi(argv[++i]));

  offline::ApertiumEngine engine;
  if (!engine.Find(L"en", L"es") || !engine.Find(L"es", L"en")) {
    std::puts("bench_offline_long: apertium-eng-spa is not installed; nothing to measure.");
    return 0;
  }
  // The same pairs with the length bound lifted: only the bound on runs acts.
  offline::ApertiumEngine roomy(offline::DefaultModesFolder(), {.longestMessage = kMiB});
  const offline::ApertiumPair& english = *roomy.Find(L"en", L"es");

  const std::wstring word(kMiB, L'b');
  const std::wstring digits(kMiB, L'7');
  const std::wstring ownTenWords = L"Good morning my friend, how are you feeling today again?";
  const std::wstring tenWords = L"Buenos d\u00edas mi amigo, \u00bfc\u00f3mo te sientes hoy otra vez?";
  const std::wstring sentence = L"El gato es rojo y el perro es azul. ";
  std::wstring atBound;
  while (atBound.size() + sentence.size() <= engine.Limits().longestMessage) atBound += sentence;

  // The worst a message within both bounds can be: runs just short of the
  // bound on runs, up to the bound on length.
  std::wstring digitRuns;
  while (digitRuns.size() + 101 <= engine.Limits().longestMessage)
    digitRuns += std::wstring(engine.Limits().longestWord, L'7') + L" ";
  std::wstring letterRuns;
  while (letterRuns.size() + 101 <= engine.Limits().longestMessage)
    letterRuns += std::wstring(engine.Limits().longestWord, L'b') + L" ";

  // Starting the stages is not part of a job.
  Measure(1, [&](Sink& sink) { Incoming(engine, tenWords, sink); });
  Measure(1, [&](Sink& sink) { Outgoing(engine, ownTenWords, sink); });
  roomy.Translate(english, L"Warming up.");

  std::printf("%-52s %10s %10s %8s %8s\n", "offline job", "median ms", "max ms", "written", "status");
  const Figures baseline = Measure(runs, [&](Sink& sink) { Incoming(engine, tenWords, sink); });
  Print("received, 10 words (baseline)", baseline);
  Print("own, 10 words", Measure(runs, [&](Sink& sink) { Outgoing(engine, ownTenWords, sink); }));
  Print("received, at the length bound", Measure(runs, [&](Sink& sink) { Incoming(engine, atBound, sink); }));
  Print("received, at the length bound, 100-digit runs",
        Measure(runs, [&](Sink& sink) { Incoming(engine, digitRuns, sink); }));
  Print("received, at the length bound, 100-letter runs",
        Measure(runs, [&](Sink& sink) { Incoming(engine, letterRuns, sink); }));
  const Figures receivedWord = Measure(runs, [&](Sink& sink) { Incoming(engine, word, sink); });
  Print("received, 1 MiB one word", receivedWord);
  const Figures receivedDigits = Measure(runs, [&](Sink& sink) { Incoming(engine, digits, sink); });
  Print("received, 1 MiB digits", receivedDigits);
  Print("own, 1 MiB one word", Measure(runs, [&](Sink& sink) { Outgoing(engine, word, sink); }));
  Print("own, 1 MiB digits", Measure(runs, [&](Sink& sink) { Outgoing(engine, digits, sink); }));
  const std::wstring longWord(120000, L'b');
  const std::wstring longDigits(40000, L'7');
  const Figures passWord =
      Measure(runs, [&](Sink& sink) { sink.written += roomy.Translate(english, longWord) ? 1 : 0; });
  Print("engine, no length bound, 120,000-letter word", passWord);
  const Figures passDigits =
      Measure(runs, [&](Sink& sink) { sink.written += roomy.Translate(english, longDigits) ? 1 : 0; });
  Print("engine, no length bound, 40,000 digits", passDigits);
  Print("received, 10 words after 40,000 digits", Measure(runs, [&](Sink& sink) {
          Incoming(engine, std::wstring(40000, L'7'), sink);
          Incoming(engine, L"El perro es peque\u00f1o", sink);
        }));
  if (baseline.median > 0)
    std::printf("1 MiB received job / 10-word job (median): word %.2fx, digits %.2fx\n",
                receivedWord.median / baseline.median, receivedDigits.median / baseline.median);
  // Every pass-through must have come back.
  return passWord.written == runs && passDigits.written == runs ? 0 : 1;
}
