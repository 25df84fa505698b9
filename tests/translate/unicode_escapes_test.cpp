// DecodeUnicodeEscapes against the plain one-pass-per-token version.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "text/naive_text_cleanup.h"
#include "translate/service_exchanges.h"

namespace {

// Babylon's "\uXXXX" pass: chained escapes ("\u005c" making a new "\") and
// surrogate pairs must come out as one pass per token over the whole text.
TEST(DecodeUnicodeEscapes, AgreesWithOnePassPerToken) {
  std::mt19937 rng(20240613);
  for (int i = 0; i < 200000; ++i) {
    // Rich in backslashes, "u" and hex digits.
    std::wstring text = naive::RandomText(rng, L"\\\\uuu005c75dc8e3 x", 30);
    std::wstring expected = text;
    naive::DecodeUnicodeEscapes(expected);
    translate::DecodeUnicodeEscapes(text);
    ASSERT_EQ(text, expected);
  }
  std::wstring chained = L"\\u005cu005cu0041 \\ud83d\\ude00";
  translate::DecodeUnicodeEscapes(chained);
  EXPECT_EQ(chained, L"A \U0001F600");
}

}  // namespace
