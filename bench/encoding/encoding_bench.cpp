// Throughput of the codecs every web request and settings save goes through.
#include <benchmark/benchmark.h>

#include <string>

#include "settings/settings_file.h"
#include "text/encoding.h"
#include "text/text_codec.h"

namespace {

// Cut by bytes to the exact size, so the last character may be a partial multi-byte sequence.
std::string SampleText(std::size_t size) {
  std::string text;
  while (text.size() < size)
    text +=
        "Hola, \xC2\xBF"
        "c\xC3\xB3mo est\xC3\xA1s? ~ 42 & more. ";
  text.resize(size);
  return text;
}

void BM_UrlEncode(benchmark::State& state) {
  const std::string text = SampleText(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(text::UrlEncode(text));
  // Counts the input size per iteration, so the reported rate is input bytes per second even for
  // the round trip.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
// A short string and one of 65536 bytes.
BENCHMARK(BM_UrlEncode)->Arg(200)->Arg(64 << 10);

void BM_Base64RoundTrip(benchmark::State& state) {
  const std::string text = SampleText(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(text::Base64Decode(text::Base64Encode(text)));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Base64RoundTrip)->Arg(200)->Arg(64 << 10);

// The password field is set so that formatting and parsing handle a non-empty value.
void BM_SettingsFormatAndParse(benchmark::State& state) {
  settings::Settings s;
  s.ProxyPassword = L"secret";
  for (auto _ : state) {
    settings::Settings parsed;
    settings::ParseSettingsText(settings::FormatSettingsText(s), parsed);
    benchmark::DoNotOptimize(parsed);
  }
}
BENCHMARK(BM_SettingsFormatAndParse);

}  // namespace

// Supplies main, which runs every registered benchmark.
BENCHMARK_MAIN();
