// Throughput of the text clean-ups on 100 KB inputs, each against the
// straightforward version (search from the start after every change, erase in
// place) measured in the same run; the speed-up ratios are printed at the end.
// Also the fast versions alone on inputs built to defeat them.
#include <benchmark/benchmark.h>

#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <string>

#include "text/naive_text_cleanup.h"
#include "text/text_cleanup.h"
#include "translate/service_exchanges.h"

namespace {

constexpr std::size_t kSize = 100 * 1000;

std::wstring Repeat(std::wstring_view piece, std::size_t size = kSize) {
  std::wstring text;
  while (text.size() + piece.size() <= size) text += piece;
  return text;
}

// A Cyrillic service reply written as references, as some services send it.
const std::wstring kReferences =
    Repeat(L"&#1055;&#1088;&#1080;&#1074;&#1077;&#1090; &#1084;&#1080;&#1088;! ");
// A long chat message: emoticons, a link, bold text and escaped entities.
const std::wstring kChat = Repeat(
    L"Hi <ss type=\"smile\">:)</ss> see <a href=\"http://example.org/?a=1&amp;b=2\">this</a>, "
    L"it is <b raw_pre=\"*\" raw_post=\"*\">great</b> &amp; &lt;cheap&gt; &quot;really&quot; ");
// A Babylon reply of escaped CJK text.
const std::wstring kEscapes =
    Repeat(L"\\u4f60\\u597d\\uff0c\\u4e16\\u754c\\u3002 \\u6211\\u4eec\\u8d70\\u5427 ");

using Cleanup = void (*)(std::wstring&);

void Run(benchmark::State& state, Cleanup cleanup, const std::wstring& input) {
  for (auto _ : state) {
    std::wstring text = input;
    cleanup(text);
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size() * sizeof(wchar_t)));
}

struct Pair {
  const char* name;
  Cleanup fast;
  Cleanup naive;
  const std::wstring* input;
};

const Pair kPairs[] = {
    {"DecodeNumericReferences", text::DecodeNumericReferences, naive::DecodeNumericReferences, &kReferences},
    {"CleanMessageText", text::CleanMessageText, naive::CleanMessageText, &kChat},
    {"DecodeUnicodeEscapes", translate::DecodeUnicodeEscapes, naive::DecodeUnicodeEscapes, &kEscapes},
};

// Inputs aimed at the scans that could go quadratic; fast version only.
const std::wstring kUnclosed = Repeat(L"a < b ");
const std::wstring kLessThanRun = std::wstring(kSize / 2, L'<') + L" " + std::wstring(kSize / 2 - 1, L'a');
const std::wstring kNested = Repeat(L"<b x>", kSize / 2) + Repeat(L"</b>", kSize / 2);
const std::wstring kMixed = Repeat(L"<ss type=\"smile\">:)</ss> <i x a <q ");
const std::wstring kChained = Repeat(L"&#38;#38;#38;#65;");
const std::wstring kNestedDistinct = [] {
  std::wstring text;
  const int depth = 5000;
  for (int i = 0; i < depth; ++i) text += L"<n" + std::to_wstring(i) + L" >";
  for (int i = depth - 1; i >= 0; --i) text += L"</n" + std::to_wstring(i) + L">";
  return text;
}();
// Markup characters at random: tags form, break and join all the time.
const std::wstring kSoup = [] {
  std::mt19937 rng(1);
  const std::wstring_view alphabet = L"<</>  ab>&;";
  std::wstring text(kSize, L' ');
  for (wchar_t& c : text) c = alphabet[rng() % alphabet.size()];
  return text;
}();

// Collects each benchmark's CPU time per iteration (other work on the machine
// disturbs wall time more) so the ratios can be printed.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) times_[run.benchmark_name()] = run.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() const {
    std::cout << "\nSpeed-up over the straightforward version (CPU time, same input, same run):\n";
    for (const Pair& pair : kPairs) {
      const auto fast = times_.find(std::string(pair.name) + "/fast");
      const auto slow = times_.find(std::string(pair.name) + "/naive");
      if (fast == times_.end() || slow == times_.end()) continue;
      std::cout << "  " << pair.name << ": " << slow->second / fast->second << "x\n";
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  for (const Pair& pair : kPairs) {
    benchmark::RegisterBenchmark((std::string(pair.name) + "/fast").c_str(), Run, pair.fast, *pair.input)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((std::string(pair.name) + "/naive").c_str(), Run, pair.naive, *pair.input)
        ->Unit(benchmark::kMicrosecond);
  }
  const std::pair<const char*, const std::wstring*> hostile[] = {
      {"CleanMessageText/unclosed_lt", &kUnclosed},
      {"CleanMessageText/lt_run_then_long_word", &kLessThanRun},
      {"CleanMessageText/deeply_nested", &kNested},
      {"CleanMessageText/nested_distinct_names", &kNestedDistinct},
      {"CleanMessageText/random_markup_soup", &kSoup},
      {"CleanMessageText/tags_between_unclosed", &kMixed},
  };
  for (const auto& [name, input] : hostile)
    benchmark::RegisterBenchmark(name, Run, text::CleanMessageText, *input)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("DecodeNumericReferences/chained", Run, text::DecodeNumericReferences,
                               kChained)
      ->Unit(benchmark::kMicrosecond);

  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
