#include "text/text_codec.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

TEST(TextCodec, Utf8RoundTripAcrossAllLengths) {
  const std::wstring text = L"a\u00E9\u20AC\U0001F600z";
  const std::string bytes = text::ToUtf8(text);
  EXPECT_EQ(bytes, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z");
  EXPECT_TRUE(text::IsValidUtf8(bytes));
  EXPECT_EQ(text::FromUtf8(bytes), text);
}

TEST(TextCodec, MalformedUtf8BecomesReplacementCharacters) {
  const std::pair<std::string, std::wstring> cases[] = {
      {"a\xFF"
       "b",
       L"a\uFFFDb"},                            // a byte that never starts a sequence
      {"\xC3", L"\uFFFD"},                      // cut after the lead byte
      {"\xE2\x82", L"\uFFFD\uFFFD"},            // cut inside a three-byte sequence
      {"\xC0\xAF", L"\uFFFD\uFFFD"},            // overlong form of '/'
      {"\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},  // an encoded surrogate
  };
  for (const auto& [bytes, expected] : cases) {
    EXPECT_FALSE(text::IsValidUtf8(bytes));
    EXPECT_EQ(text::FromUtf8(bytes), expected);
  }
  // Values UTF-8 cannot carry are replaced on the way out as well.
  EXPECT_EQ(text::ToUtf8(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xEF\xBF\xBD");
}

TEST(TextCodec, DecodeTextFileDetectsEncodings) {
  const std::pair<std::string, std::wstring> cases[] = {
      {"K=\xC3\xA9", L"K=\u00E9"},                 // plain UTF-8
      {"\xEF\xBB\xBFK=\xC3\xA9", L"K=\u00E9"},     // UTF-8 with its mark
      {"K=\xE9", L"K=\u00E9"},                     // not UTF-8: ISO-8859-1
      {"\xFF\xFEK\0=\0\xE9\0"s, L"K=\u00E9"},      // UTF-16 LE
      {"\xFE\xFF\0K\0=\0\xE9"s, L"K=\u00E9"},      // UTF-16 BE
      {"\xFF\xFE\0\0K\0\0\0"s, L"K"},              // UTF-32 LE, not UTF-16 LE
      {"\0\0\xFE\xFF\0\0\0K"s, L"K"},              // UTF-32 BE
      {"\xFF\xFE\x3D\xD8\0\xDE"s, L"\U0001F600"},  // UTF-16 surrogate pair
      {"\xFF\xFEK"s, L""},                         // an odd trailing byte is dropped
  };
  for (const auto& [bytes, expected] : cases) EXPECT_EQ(text::DecodeTextFile(bytes), expected);
}

}  // namespace
